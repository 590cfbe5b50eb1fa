// Checks of the graphic LCD, the serial dot-matrix display and USB HID.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/glcd/glcd_subcommands.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kMissingOperand = 79;

bool IsGlcdSubCommand(const std::string& lower) {
  const std::string upper = vb::UCase(lower);
  for (const GlcdSubCommand& command : GlcdSubCommands())
    if (command.name == upper) return true;
  return false;
}

bool FileExists(StatementCheck& k, const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(ProgramFilePath(k.model().ProjectPath, path), ec);
}

// LOADFONT and LOADBMP: the file name loses its quotes and must exist.
void CheckGlcdFile(StatementCheck& k) {
  std::string& file = k.Tok(2);
  std::string bare;
  for (char ch : file)
    if (ch != '"') bare.push_back(ch);
  file = bare;
  if (!FileExists(k, file)) k.TokenFirst(file, 517);
}

void CheckLoadFont(StatementCheck& k) {
  CheckGlcdFile(k);
  if (k.Number(4).value_or(0) > 127) k.TokenFirst(k.Tok(4), 518);
  const int64_t slot = k.Number(5).value_or(0);
  if (slot < 4 || slot > 10) k.TokenFirst(k.Tok(5), 519);
}

// A bitmap converted before in this build (the same file) may be drawn no
// larger than its table.
void CheckLoadBmp(StatementCheck& k, std::span<const GlcdBitmapSlot> bitmaps) {
  CheckGlcdFile(k);
  // Sizes in any number form; a name counts as 0.
  const int64_t columns = k.Number(4).value_or(0);
  const int64_t lines = k.Number(3).value_or(0);
  if (columns > 128) k.TokenFirst(k.Tok(4), 518);
  if (columns < 1) k.TokenFirst(k.Tok(4), 54);
  if (lines > 64) k.TokenFirst(k.Tok(3), 520);
  const std::string key = BitmapKey(k.model(), k.Tok(2));
  for (const GlcdBitmapSlot& slot : bitmaps) {
    if (slot.path != key) continue;
    if (columns > slot.columns) k.Post(LoadText(521) + " " + std::to_string(slot.columns));
    if (lines > slot.lines) k.Post(LoadText(522) + " " + std::to_string(slot.lines));
  }
}

void CheckSetFont(StatementCheck& k) {
  const std::string& token = k.Tok(2);
  const std::optional<int64_t> number = k.Number(2);
  if (!number) {
    k.TokenFirst(token, token.empty() ? kMissingOperand : kNumberNotTaken);
    return;
  }
  const int64_t n = *number;
  const ProjectModel& m = k.model();
  if (n < 0 || n >= kGlcdFonts) {
    k.Post("Index" + token + LoadText(76));
  } else if (m.FontIncludeFiles.Width[static_cast<std::size_t>(n)] == 0) {
    k.Post("Font Index " + token + LoadText(76));
  } else if (!m.GLcd.font.at(static_cast<std::size_t>(n))) {
    k.Post("Font Index " + token + LoadText(19));
  }
}

// The row reads the items; a text shows a character, and PRINTASC takes none.
// The font the text is drawn in must be one the project uses: its table is
// included only then.
void CheckGlcdPrint(StatementCheck& k, bool characterCodes) {
  const int font = k.model().GlcdCurrentFont;
  if (font < 0 || font >= kGlcdFonts || !k.model().GLcd.font.at(static_cast<std::size_t>(font)))
    k.Post("Font Index " + std::to_string(font) + LoadText(19));
  for (int i = 2; i < kLineTokenCount; i += 2) {
    const std::string& item = k.Tok(i);
    if (StatementCheck::IsString(item) && (characterCodes || item == "\"\"")) k.TokenFirst(item, 54);
  }
}

// MATRIX PRINT: the row reads the items; a text shows at least one character.
void CheckMatrixPrint(StatementCheck& k) {
  if (k.Empty(2)) k.TextOnly(54);
  for (int i = 2; i < kLineTokenCount; i += 2)
    if (k.Tok(i) == "\"\"") k.TokenFirst(k.Tok(i), 54);
}

}  // namespace

bool IsQuoted(std::string_view text) {
  return !text.empty() && text.front() == '"' && text.back() == '"';
}

void CheckGlcd(StatementCheck& k) { CheckGlcd(k, k.compiler().records.GlcdBitmaps); }

void CheckGlcd(StatementCheck& k, std::span<const GlcdBitmapSlot> bitmaps) {
  if (k.Lower(0) != "glcd") return;
  const std::string sub = k.Lower(1);
  if (sub.empty()) {
    k.TextOnly(kMissingOperand);
  } else if (sub == "loadfont") {
    CheckLoadFont(k);
  } else if (sub == "loadbmp") {
    CheckLoadBmp(k, bitmaps);
  } else if (sub == "setfont") {
    CheckSetFont(k);
  } else if (sub == "read") {
    // The byte read goes into a variable.
    if (k.Literal(2).IsConstant()) k.TokenFirst(k.Tok(2), 54);
    else if (!k.IsRegister(k.Tok(2))) k.TokenFirst(k.Tok(2), 6);
  } else if (sub == "print" || sub == "printasc") {
    CheckGlcdPrint(k, sub == "printasc");
  } else if (!IsGlcdSubCommand(sub)) {
    k.TokenFirst(k.Tok(1), 8);
  }
}

void CheckMatrix(StatementCheck& k) {
  const std::string sub = k.Lower(1);
  if (sub == "print") {
    CheckMatrixPrint(k);
  } else if (sub != "test" && sub != "clear" && sub != "blink" && sub != "attrib" && sub != "brght") {
    k.TokenFirst(k.Tok(1), 24);
  }
}

void CheckHid(StatementCheck& k) {
  // The rows read the values of SEND and the variables of RECEIVE.
  const std::string sub = k.Lower(1);
  if (sub != "receive" && sub != "send" && sub != "attach" && sub != "detach" && sub != "init") {
    k.TokenFirst(k.Tok(1), 8);
  }
}

}  // namespace veldrano::compiler
