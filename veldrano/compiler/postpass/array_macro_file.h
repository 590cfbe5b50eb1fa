#pragma once
// The project's array macro file "<name>_macro.inc": per mnemonic three
// macros (element widths 1, 2 and 3) that point FSR at element Index of
// array Nome and run the instruction on INDF.
#include <filesystem>
#include <string>
#include <string_view>

namespace veldrano::compiler {

struct Compiler;

// "<source stem>_macro.inc" beside the project source; never the source itself.
std::filesystem::path ArrayMacroFilePath(const std::string& projectPath);

// The macro name for an element width: the first `width` characters of the
// mnemonic, "@", the rest ("ADDWF", 2 gives "AD@DWF").
std::string ArrayMacroName(const std::string& mnemonic, int width);

// Whether a macro name is that of an array macro ("A@DDWF", "MOV@F").
bool IsArrayMacroName(std::string_view name);

enum class MacroGroup { Written, NotNeeded, Unsupported };

// Appends the mnemonic's macro group to the file (with the LOCAL header when
// the file is new). MOVFF needs none; a mnemonic without a group writes
// nothing. Throws std::runtime_error when the file cannot be written.
MacroGroup WriteArrayMacros(Compiler& c, const std::filesystem::path& file, const std::string& mnemonic);

}  // namespace veldrano::compiler
