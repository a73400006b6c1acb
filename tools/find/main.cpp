// zorvik-find: searches a catalogue from the command line (find.h).
#include "tools/find/find.h"

int main(int argc, char **argv) { return find_main(argc, argv); }
