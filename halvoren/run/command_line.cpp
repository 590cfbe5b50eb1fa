// The command line: tokens, options, output file names and opening the files.
#include <cctype>
#include <filesystem>

#include "halvoren/run/assembler.h"
#include "common/program_folder.h"
#include "halvoren/devices/device_table.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Longer tokens are cut, but the scan still moves past their full length, so the rest does not
// come back as a token of its own.
constexpr std::size_t kTokenLimit = 200;

// Leading decimal number of /t: blanks and a sign may precede it, "$" gives hex.
long LeadingNumber(std::string_view text) {
  // Stops at the first character that is no digit, so "8x" gives 8, "$10" gives 16 and text
  // without digits gives 0.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  long value = 0;
  for (; i < text.size(); ++i) {
    int d = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
            : (base == 16 && std::isxdigit(static_cast<unsigned char>(text[i])))
                ? std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 10
                : -1;
    if (d < 0) break;
    value = value * base + d;
    // The cap keeps the next step from overflowing: even in hex, 1000000*16+15 fits a 32-bit long.
    if (value > 1000000) value = 1000000;
  }
  return negative ? -value : value;
}

// The whole text as a number (optional sign, digits, nothing else).
bool WholeNumber(std::string_view text, long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty text and a lone sign are refused here; without this check they would pass as 0.
  if (i >= text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    // On failure the digits read so far stay in value, so callers may use it only after a true
    // result.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
    if (value > 1000000) value = 1000000;
  }
  if (negative) value = -value;
  return true;
}

// A "/"-token with a second "/" before any "=" or quote is a path.
bool LooksLikePath(std::string_view token) {
  // Starts after the leading slash. "/home/a.asm" is a path at its second slash, while
  // "/i=/home/a.inc" stops at the "=" and stays an option.
  for (std::size_t i = 1; i < token.size(); ++i) {
    char c = token[i];
    if (c == '=' || c == '"') return false;
    if (c == '/') return true;
  }
  return false;
}

// An on/off switch (/c, /m, /q, /y): 1 on, 0 off, -1 refused.
int SwitchValue(std::string_view token) {
  if (token.size() == 2) return 1;
  if (token.size() == 3 && token[2] == '+') return 1;
  if (token.size() == 3 && token[2] == '-') return 0;
  return -1;
}

// Whether a token of the command line is an option.
bool IsOptionToken(std::string_view token) {
  // The token must not be empty; the callers end their loops on an empty one first. The path test
  // applies to "/" only, so a token starting with "-" is an option whatever follows.
  return (token[0] == '/' || token[0] == '-') && !(token[0] == '/' && LooksLikePath(token));
}

}  // namespace

// Finds the quiet setting without changing any state. It cuts and splits the line as
// ParseCommandLine does, so both see the same tokens. The last well-formed switch wins, "/q /q-"
// giving false, and a malformed one such as "/qx" is passed over here and refused later by
// ApplyOption.
bool Assembler::QuietRequested(std::string_view commandLine) {
  if (commandLine.size() > kPathLimit) commandLine = commandLine.substr(0, kPathLimit);
  bool quiet = false;
  std::size_t pos = 0;
  NextCommandToken(commandLine, pos);
  for (std::string token; !(token = NextCommandToken(commandLine, pos)).empty();) {
    if (IsOptionToken(token) && token.size() >= 2 && UpperChar(token[1]) == 'Q' && SwitchValue(token) >= 0)
      quiet = SwitchValue(token) == 1;
  }
  return quiet;
}

// Returns the next token and moves pos past it; an empty result means the end of the line. Quotes
// stay in the token for the caller to strip. Blanks inside quotes do not split, so /i="my
// file.inc" is one token.
std::string Assembler::NextCommandToken(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::size_t start = pos;
  bool quoted = false;
  while (pos < line.size()) {
    char c = line[pos];
    if (quoted) {
      ++pos;
      // The closing quote ends the token even with no blank after it: "a b"c gives the quoted part
      // first and then c. An unclosed quote runs to the end of the line.
      if (c == '"') break;
      continue;
    }
    if (c == ' ' || c == '\t') break;
    if (c == '"') quoted = true;
    ++pos;
  }
  std::string token(line.substr(start, pos - start));
  if (token.size() > kTokenLimit) token.resize(kTokenLimit);
  return token;
}

void Assembler::ApplyOption(const std::string& token) {
  // Marks the run as failed but does not end parsing, so later options are still applied and may
  // show boxes of their own.
  auto refuse = [&](std::string shown) {
    if (shown.size() > 200) shown.resize(200);
    boxes.ShowErrorBox("Error in parameter \"" + shown + "\".");
    state.FatalStop = true;
  };
  if (token.size() < 2) return refuse(token);
  const char letter = UpperChar(token[1]);
  const std::size_t n = token.size();

  // File options: sets `wanted` and `name`; false when refused.
  auto fileOption = [&](bool* wanted, std::string* name) -> bool {
    if (n == 2) {
      if (wanted) *wanted = true;
      return true;
    }
    // With three characters only "+" and "-" are accepted, so a one-letter file name needs the "="
    // form: "/ex" is refused and "/e=x" names the file x.
    if (n == 3) {
      if (token[2] != '+' && token[2] != '-') return false;
      if (wanted) *wanted = token[2] == '+';
      return true;
    }
    // Strips one "=", then one quote at each end: /e="my.err" leaves my.err. Giving a name also
    // switches the file on.
    std::string rest = token.substr(2);
    if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
    if (!rest.empty() && rest[0] == '"') rest.erase(0, 1);
    if (!rest.empty() && rest.back() == '"') rest.pop_back();
    if (wanted) *wanted = true;
    if (name) *name = rest;
    return true;
  };
  // Text after the letter and an optional "=".
  auto valueText = [&] {
    std::string rest = token.substr(2);
    if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
    return rest;
  };

  switch (letter) {
    case 'A': {
      std::string name = UpperCase(TrimBlanks(valueText()));
      int code = HexFormatByName(name);
      if (code == 0) return refuse(name);
      state.HexFormat = code;
      state.HexFormatFromCommandLine = true;
      return;
    }
    case 'C': {
      // Takes effect at once, so it governs only the /d options to its right.
      int v = SwitchValue(token);
      if (v < 0) return refuse(token);
      state.CaseSensitive = v == 1;
      return;
    }
    case 'D': {
      if (static_cast<int>(state.Defines.symbols.size()) >= kMaxDefineOptions) {
        state.FatalStop = true;
        return;
      }
      std::string text = token;
      if (!state.CaseSensitive) UpperCaseOutsideQuotes(text, text.size());
      std::size_t p = 2;
      while (p < text.size() && text[p] == ' ') ++p;
      // For "/dMAX=5" the "=" is at 5, so the name is the three characters from 2, "MAX", and the
      // value is "5". Without "=" the value stays empty.
      std::size_t eq = text.find('=', p);
      std::string name(TrimBlanks(std::string_view(text).substr(p, eq == std::string::npos ? std::string::npos : eq - p)));
      std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
      // "/dMAX" defines an empty value, but "/dMAX=" with nothing after the sign is refused. The
      // name is checked at full length, before it is cut to the limit.
      if (!symbols.IsLegalSymbolName(name, false) || (!text.empty() && text.back() == '=')) return refuse(token);
      if (name.size() > kNameLimit) name.resize(kNameLimit);
      if (value.size() > kLineLimit) value.resize(kLineLimit);
      state.Defines.symbols.push_back({name, value});
      AddDefine(name, value);
      return;
    }
    case 'E':
      if (!fileOption(&state.ErrorFileWanted, &state.ErrorFileName)) refuse(token);
      return;
    case 'I':
      // There is no on/off flag for this option, so "/i" and "/i+" are accepted without changing
      // anything; only a name has an effect.
      if (!fileOption(nullptr, &state.IncludeFirstFile)) refuse(token);
      return;
    case 'L':
      if (!fileOption(&state.ListFileWanted, &state.ListFileName)) refuse(token);
      return;
    case 'O':
      if (!fileOption(&state.ObjectMode, &state.ObjectFileName)) refuse(token);
      return;
    case 'X':
      if (!fileOption(&state.XrefFileWanted, &state.XrefFileName)) refuse(token);
      return;
    case 'M': {
      int v = SwitchValue(token);
      if (v < 0) return refuse(token);
      state.MacroExpansion = v == 1;
      state.MacroExpansionFixed = true;
      return;
    }
    case 'P': {
      std::string name = valueText();
      // Copied before Select is handed the name, so the refusal quotes what was typed.
      std::string shown = name;
      if (processors.Select(name) != 1) return refuse(shown);
      state.ProcessorFromCommandLine = true;
      state.Defines.processor = name.substr(0, kNameLimit);
      return;
    }
    case 'Q': {
      int v = SwitchValue(token);
      if (v < 0) return refuse(token);
      state.Quiet = v == 1;
      return;
    }
    case 'R': {
      std::string rest = token.substr(2);
      int code = RadixCodeByName(rest);
      if (code < 0) return refuse(rest);
      state.InitialRadix = state.CurrentRadix = code;
      state.RadixFromCommandLine = true;
      return;
    }
    case 'T': {
      std::string rest = valueText();
      long v = LeadingNumber(rest);
      // "/t" alone and text without digits give 0 and are refused along with negative numbers.
      if (v < 1) return refuse(rest);
      state.TabSize = static_cast<int>(v);
      return;
    }
    case 'W': {
      std::string rest = valueText();
      long v = 0;
      // Stricter than /t: the whole text must be a number from 0 to 2, so "/w1x" is refused where
      // "/t8x" gives 8.
      if (!WholeNumber(rest, v) || v < 0 || v > 2) return refuse(rest);
      state.InitialWarningLevel = state.WarningLevel = static_cast<int>(v);
      state.WarningLevelFromCommandLine = true;
      return;
    }
    case 'Y': {
      int v = SwitchValue(token);
      if (v < 0) return refuse(token);
      state.Extended = v == 1 ? ExtendedMode::On : ExtendedMode::Off;
      // Remembers the first setting and notes whether a later one differs. The note stays set even
      // if the last switch returns to the first value, as in "/y /y- /y".
      if (!yFirst_) yFirst_ = state.Extended;
      else if (*yFirst_ != state.Extended) yConflict_ = true;
      return;
    }
    default:
      return refuse(token);
  }
}

// Works in a fixed order: options, then output names, then files. Names are derived only once all
// options are known, and the source is opened before any output, so a missing source leaves no
// output files behind.
void Assembler::ParseCommandLine(std::string_view commandLine, std::string_view sourceName) {
  if (commandLine.size() > kPathLimit) commandLine = commandLine.substr(0, kPathLimit);
  if (sourceName.size() > kPathLimit) sourceName = sourceName.substr(0, kPathLimit);

  // Splitting the line.
  if (sourceName.size() > 62 && !state.ObjectMode) {
    boxes.ShowErrorBox("Source file path may not exceed 62 characters");
    state.ExitCode = 1;
    exitNow = true;
    return;
  }
  std::size_t pos = 0;
  NextCommandToken(commandLine, pos);
  // A name passed in already fills the source slot, so any bare token on the line is then refused
  // as a second source.
  state.SourceName = std::string(sourceName);
  for (;;) {
    std::string token = NextCommandToken(commandLine, pos);
    if (token.empty()) break;
    if (StartsWithUpper(token, "ENV:")) continue;
    if (IsOptionToken(token)) {
      ApplyOption(token);
    } else if (state.SourceName.empty()) {
      state.SourceName = token;
    } else {
      std::string shown = token.substr(0, 200);
      boxes.ShowErrorBox("Error in parameter \"" + shown + "\".");
      state.FatalStop = true;
    }
  }
  std::string& src = state.SourceName;
  if (!src.empty() && src.front() == '"') src.erase(0, 1);
  if (!src.empty() && src.back() == '"') src.pop_back();
  if (yConflict_)
    boxes.ShowWarningBox(state.Extended == ExtendedMode::On
                             ? "Warning: extended mode is in effect -- previous setting overriden"
                             : "Warning: extended mode is not in effect -- previous setting overriden");
  // Checked after the loop so that /y and /p may come in either order. Without a device from the
  // command line there is nothing to check yet.
  if (state.Extended == ExtendedMode::On && state.CoreCode != Core::None && !state.Device.extendedAvailable) {
    boxes.ShowErrorBox("Error: extended mode not available for this device");
    state.FatalStop = true;
    state.Extended = ExtendedMode::NotRequested;
  }

  // Output names.
  if (src.empty()) {
    boxes.ShowErrorBox("Parameter Error.  No source file specified.");
    state.FatalStop = true;
    return;
  }
  // Done before the name is split, so the folder is recognised with either kind of slash and the
  // derived names use "/" too.
  for (char& c : src)
    if (c == '\\') c = '/';
  FileNameParts parts = SplitFileName(src);
  if (!parts.extension.empty()) state.SourceExtension = parts.extension;
  const std::string upperExt = UpperCase(parts.extension);
  // Such a name could coincide with one of the outputs and be overwritten. The comparison is on
  // upper case, so "prog.lst" is refused as well.
  for (std::string_view bad : {".ERR", ".XRF", ".LST", ".HEX", ".O", ".HXH", ".HXL", ".COD"}) {
    if (upperExt == bad) {
      boxes.ShowErrorBox("Illegal source file name \"" + src + "\".");
      state.FatalStop = true;
      return;
    }
  }
  // Taken from the name as typed, before the search on disk: typing BLINK writes BLINK.ERR even
  // when blink.asm is the file read.
  const std::string stem = parts.directory + parts.base;
  // Only empty names are filled in, so a name given with the option wins over the default.
  if (state.ErrorFileWanted && state.ErrorFileName.empty()) state.ErrorFileName = stem + ".ERR";
  if (state.XrefFileWanted && state.XrefFileName.empty()) state.XrefFileName = stem + ".XRF";
  if (state.ListFileWanted && state.ListFileName.empty()) state.ListFileName = stem + ".LST";
  if (!state.ObjectMode) state.HexBaseName = stem;
  state.OutputStem = stem;
  if (state.ObjectMode && state.ObjectFileName.empty()) state.ObjectFileName = stem + ".O";

  // Opening the files. The source keeps the name as written (a name with two
  // dots is opened as such); a name without extension gets ".ASM".
  if (parts.directory.empty() && parts.base.empty()) {
    state.FatalStop = true;
    return;
  }
  // "prog" becomes "prog.ASM", while "prog." keeps its final dot and is opened as it stands.
  if (parts.extension.empty() && src.back() != '.') src += ".ASM";
  if (parts.directory.empty()) src = CurrentDirectory() + src;
  // Found as data files are: the exact name first, then case-blind in its
  // folder; diagnostics then name it as it is on disk.
  if (std::error_code ec; !std::filesystem::exists(src, ec)) {
    // Split again because the extension and the current folder may have been added since the first
    // split.
    const FileNameParts found = SplitFileName(src);
    if (auto onDisk = common::FindDataFile(found.directory, src.substr(found.directory.size())))
      src = onDisk->string();
  }
  // Named as the other outputs are, beside the source as the user wrote it.
  state.CodFileName = parts.directory + parts.base + ".COD";
  // The main source gets number 0, by which InputFiles finds it again.
  SourceFileRecord& main = files.Add(0, src);
  if (OpenSourceFile(main) != 0) {
    // The run ends on it (a run-time error) before any output is made.
    diag.Report(105, "source file \"" + src + "\"");
    return;
  }
  // A failure here does not return: the error file below is still opened, while the object file is
  // skipped because of the fatal stop.
  if (!image.OpenCodeFile(OutputPlace(state.CodFileName))) {
    const std::string detail = "code file \"" + state.CodFileName + "\"";
    diag.Report(105, detail);
    boxes.ShowErrorBox("Couldn't open " + detail + ".");
    state.FatalStop = true;
  }
  if (!state.ErrorFileName.empty()) diag.OpenErrorFile(state.ErrorFileName, OutputPlace(state.ErrorFileName));
  if (!state.FatalStop && !state.ObjectFileName.empty() &&
      objectFile.Open(state.ObjectFileName, OutputPlace(state.ObjectFileName)))
    objectFile.WriteFileSymbol(src, 0);
  if (state.ListFileName.empty() || IsConsoleName(state.ListFileName))
    state.ListingActive = false;
}

// Gives candidates rather than files known to exist. With main source /src/T.ASM and /i=FIRST.INC,
// it adds both "FIRST.INC" and "/src/FIRST.INC".
std::vector<std::string> Assembler::InputFiles() {
  std::vector<std::string> inputs = files.Paths();
  if (!state.IncludeFirstFile.empty()) {
    // The /i file as the include search would find it.
    const SourceFileRecord* main = files.Find(0);
    const std::string folder = main ? SplitFileName(main->path).directory : std::string();
    inputs.push_back(state.IncludeFirstFile);
    inputs.push_back(folder + state.IncludeFirstFile);
  }
  return inputs;
}

// An empty result means there is no file to place, either because none was named or because the
// output goes to the console. Otherwise the name is registered with outputs, and callers pass the
// returned place along with the original name.
std::string Assembler::OutputPlace(const std::string& name) {
  if (name.empty() || IsConsoleName(name)) return {};
  return outputs.Add(name);
}

}  // namespace halvoren
