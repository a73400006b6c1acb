// The process entry: everything else is app_main, which tests call directly.
// Users run on the terminal; tests install the simulated PC instead.
#include "app/shell/main.h"
#include "platform/term.h"

int main(int argc, char **argv) {
  pc_backend_install(term_backend());
  program_exit(app_main(argc, argv));
}
