#include "dialogue/dialogue.hpp"

int main() {
  cubic::run_dialogue();
}
