#include "src/lib.hpp"

int main() {
  pellmora::run();
}
