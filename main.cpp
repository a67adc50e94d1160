// The program: its command line decides what it does.
#include "dialogue/dialogue.hpp"

int main(int argc, char* argv[]) {
  cubic::run_program(argc, argv);
}
