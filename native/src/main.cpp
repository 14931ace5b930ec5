/*
 * Hands the process to pellmora::run, which ends it through std::exit.
 */
#include "shell/lib.hpp"

int main() {
  pellmora::run();
}
