#include "dialogue/dialogue.hpp"

int main(int argc, char* argv[]) {
  cubic::handle_command_line(argc, argv);
  cubic::run_dialogue();
}
