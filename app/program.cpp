// The process entry: everything else is app_main, which tests call directly.
#include "app/main.h"

int main(int argc, char **argv) { program_exit(app_main(argc, argv)); }
