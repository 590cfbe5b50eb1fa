// halvoren-windows: Halvoren's dialog and progress window, started by
// halvoren when a display is used.
#include "halvoren/gui/gui_main.h"

int main(int argc, char** argv) { return halvoren::gui::RunHalvorenWithWindows(argc, argv); }
