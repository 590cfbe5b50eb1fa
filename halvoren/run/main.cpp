// Halvoren: with arguments, one assembly whose exit code tells whether it
// succeeded; without, the dialog (when there is a display). The windows are a
// separate program, started only when a display is used.
#include "halvoren/run/program_start.h"

int main(int argc, char** argv) { return halvoren::StartHalvoren(argc, argv); }
