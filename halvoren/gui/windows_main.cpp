// Halvoren with its windows.
#include "halvoren/gui/gui_main.h"

int main(int argc, char** argv) { return halvoren::gui::RunHalvorenWithWindows(argc, argv); }
