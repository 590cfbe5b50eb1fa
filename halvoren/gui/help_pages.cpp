/*
 * Holds the texts of the help window as a constant table and hands it out as a read-only view. The
 * help window walks the view once while it is being built and makes a tab and a text page from
 * each entry, so the order here is the order of the tabs. The name serves both as the tab's label
 * and as the object name of the page's text widget. Wording can be changed here without touching
 * the window's code, as long as the names still fit on the tab bar.
 */
#include "help_pages.h"

namespace halvoren::gui {
namespace {

// A page number given to ShowPage counts from 0 in this order, so Introduction is 0 and FAQ is 6;
// inserting or moving an entry shifts the numbers after it. The Introduction repeats the names of
// the other tabs and has to be changed along with them. Neighbouring literals are joined with
// nothing between them, so a line that continues a sentence needs its own blank at the break. The
// window reads the texts as Latin-1, so a character stored as several bytes would show as several
// characters.
const HelpPage kPages[] = {
    {"Introduction",
     "Welcome to Zelko, the universal assembler of The Veldrano Developers for the whole QOR family of "
     "8-bit microcontrollers: the 12-bit, 14-bit and 16-bit cores.\n\n"
     "This window gives a short guide to the dialog. The directives, the expression syntax and the output "
     "files are described in the assembler's user guide, which comes with the development environment.\n\n"
     "The tabs below cover:\n"
     "  Selecting a File - how to choose the source file.\n"
     "  Setting Options - how the options override the source file.\n"
     "  Extra Options - further command-line options.\n"
     "  Assemble - what happens when you press Assemble.\n"
     "  Exit - leaving without assembling.\n"
     "  FAQ - answers to common questions."},
    {"Selecting a File",
     "Type the name of the source file into the Source File Name box, or press Browse... to pick it in a "
     "file window. A full path is recommended, so that the outputs land where you expect them.\n\n"
     "A source file dropped on the program, or named on its command line, is assembled at once with the "
     "options of the command line; the dialog is not shown, so there is no chance to change options."},
    {"Setting Options",
     "Options are set by clicking them. An option that is set explicitly overrides the setting that the "
     "source file makes for itself; \"Default\" leaves the choice to the source file. This holds for Radix, "
     "Warning Level, Hex Output, Macro Expansion and Processor.\n\n"
     "Examples: with Warning Level set to \"Errors Only\", warnings and messages are left out of the error "
     "file and the listing even when the source asks for them. Tick Cross Reference File to get a .XRF "
     "file listing every symbol with the lines that use it."},
    {"Extra Options",
     "The Extra Options field takes further command-line options, separated by blanks. Most often these "
     "define symbols or give an output file another name:\n\n"
     "  /dDEBUG          defines the symbol DEBUG\n"
     "  /dCOUNT=10       defines the symbol COUNT with the value 10\n"
     "  /lreport.lst     writes the listing to report.lst\n\n"
     "Blanks cannot be embedded in an option."},
    {"Assemble",
     "Assemble runs the assembler on the source file. The outputs (error file, listing, hex file and the "
     "others you chose) are written into the source file's directory.\n\n"
     "A status window shows the progress and the result. The program ends when that window is closed, so "
     "set Save Settings on Exit before you press Assemble if you want to keep your choices."},
    {"Exit",
     "Exit ends the program without assembling. When Save Settings on Exit is ticked, the current choices "
     "are saved and come back the next time the dialog opens. Closing the window does the same."},
    {"FAQ",
     "Q: What does \"Assembler Error.\" mean?\n"
     "A: The run met a difficulty that stopped it, such as a file that could not be opened or a wrong "
     "option. A message box usually explains it.\n\n"
     "Q: How do I correct a parameter error?\n"
     "A: Check the syntax of the Extra Options. Blanks cannot be embedded in an option.\n\n"
     "Q: Why do some settings have \"Default\"?\n"
     "A: \"Default\" leaves the setting to the source file (its LIST, RADIX, ERRORLEVEL or PROCESSOR "
     "directives); any other choice overrides the source.\n\n"
     "Q: Why was no hex file written?\n"
     "A: Either the source has errors, or Object File is ticked: an object file is written in place of the "
     "hex file.\n\n"
     "Q: My changes seem to be missing from the chip.\n"
     "A: After errors no new hex file is written; an old hex file from an earlier run may still be there "
     "and be used by mistake.\n\n"
     "Q: Why do my older sources fail?\n"
     "A: Labels that are spelled like opcodes are no longer accepted, and END does not belong in included "
     "files.\n\n"
     "Q: Can I redefine a directive, opcode or pseudo-op with EQU?\n"
     "A: No. Choose another name for the symbol.\n\n"
     "Q: How should register variables be defined?\n"
     "A: With their full address, bank bits included (for example 0xA0 rather than 0x20 in bank 1); the "
     "assembler then checks the bank for you.\n\n"
     "Q: How do I hide the \"Register in operand not in bank 0\" message?\n"
     "A: Once the bank bits are right, add the line  ERRORLEVEL -302  to the source."},
};

}  // namespace

// The span takes its length from the array, so an added page needs no count changed here. It
// copies nothing and stays valid while the program runs, because the table has static storage.
std::span<const HelpPage> HelpPages() { return kPages; }

}  // namespace halvoren::gui
