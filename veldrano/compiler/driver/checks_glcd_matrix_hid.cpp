// Checks of the graphic LCD, the serial dot-matrix display and USB HID.
#include <filesystem>
#include <string>
#include <system_error>

#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/driver/statement_checkers.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// Compares the text and not the value, so 01 or 0x1 is refused although it equals 1.
bool ZeroOrOne(const std::string& token) { return token == "0" || token == "1"; }

// A literal must lie in 0..limit (else `text` showing it); any other token
// must be a defined operand.
void CheckCoordinate(StatementCheck& k, int i, int limit, int text) {
  if (StatementCheck::IsLiteral(k.Tok(i))) {
    const int16_t v = ParseLiteralValue(k.compiler(), k.Tok(i));
    if (v < 0 || v > limit) k.TokenFirst(k.Tok(i), text);
  } else {
    CheckOperandDefined(k, i);
  }
}

bool FileExists(StatementCheck& k, const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // With the error code passed in, is_regular_file answers false on a file system error instead of
  // throwing, so such a path ends as a missing file.
  return std::filesystem::is_regular_file(ProgramFilePath(k.model().ProjectPath, path), ec);
}

// LOADFONT and LOADBMP: the file name loses its quotes and must exist.
void CheckGlcdFile(StatementCheck& k) {
  // This refers to the statement's own token. The name stored back below is what later reads of
  // token 2 see, among them the BitmapKey call in CheckLoadBmp.
  std::string& file = k.Tok(2);
  std::string bare;
  for (char ch : file)
    if (ch != '"') bare.push_back(ch);
  file = bare;
  if (!FileExists(k, file)) k.TokenFirst(file, 517);
}

void CheckLoadFont(StatementCheck& k) {
  CheckGlcdFile(k);
  if (k.Lenient(4) > 127) k.TokenFirst(k.Tok(4), 518);
  // The slot must lie in 4..10: 3 and 11 draw text 519.
  const double slot = k.Lenient(5);
  if (slot < 4 || slot > 10) k.TokenFirst(k.Tok(5), 519);
}

// A bitmap converted before in this build (the same file) may be drawn no
// larger than its table.
void CheckLoadBmp(StatementCheck& k, std::span<const GlcdBitmapSlot> bitmaps) {
  // Must come first, because the key built below needs the file name without its quotes.
  CheckGlcdFile(k);
  // The size stands in the statement as lines (token 3), then columns (token 4).
  const double columns = k.Lenient(4);
  const double lines = k.Lenient(3);
  if (columns > 128) k.TokenFirst(k.Tok(4), 518);
  if (columns < 1) k.TokenFirst(k.Tok(4), 54);
  if (lines > 64) k.TokenFirst(k.Tok(3), 520);
  const std::string key = BitmapKey(k.model(), k.Tok(2));
  for (const GlcdBitmapSlot& slot : bitmaps) {
    if (slot.path != key) continue;
    // The converted size is added to the text: 100 columns asked of a table with 64 gives text 521
    // followed by 64. Columns and lines are tested apart, so both messages can appear.
    if (columns > slot.columns) k.Post(LoadText(521) + " " + std::to_string(slot.columns));
    if (lines > slot.lines) k.Post(LoadText(522) + " " + std::to_string(slot.lines));
  }
}

void CheckSetFont(StatementCheck& k) {
  const std::string& token = k.Tok(2);
  const int16_t n = ParseLiteralValue(k.compiler(), token);
  const ProjectModel& m = k.model();
  // The range test must precede the width lookup, which subscripts the table with n. A width of 0
  // marks an index that has no font to select.
  if (n < 0 || n >= kGlcdFonts) {
    k.Post("Index" + token + LoadText(76));
  } else if (m.FontIncludeFiles.Width[static_cast<std::size_t>(n)] == 0) {
    k.Post("Font Index " + token + LoadText(76));
  }
  // Runs whatever the tests above found, so one bad index can post two messages.
  if (!m.GLcd.font.at(StatementCheck::TableIndex(n, kGlcdFonts))) k.Post("Font Index " + token + LoadText(19));
}

// Items at 2, 4, ... joined by "&". A string item must hold a character,
// and PRINTASC takes none.
void CheckGlcdPrint(StatementCheck& k, bool characterCodes) {
  WalkItemList(k, 2, [&k, characterCodes](int i) {
    const std::string& item = k.Tok(i);
    const bool quoted = StatementCheck::IsString(item);
    // An unquoted item must look like a literal or name a register.
    if (!quoted && !StatementCheck::LiteralShaped(item) && !k.IsRegister(item)) k.TokenFirst(item, 6);
    if (quoted && (characterCodes || item == "\"\"")) k.TokenFirst(item, 54);
  });
}

void CheckOperands(StatementCheck& k, int first, int last) {
  for (int i = first; i <= last; ++i) CheckOperandDefined(k, i);
}

// A string item shows at least one character.
void CheckMatrixItem(StatementCheck& k, int i) {
  if (!StatementCheck::IsString(k.Tok(i))) CheckOperandDefined(k, i);
  else if (k.Tok(i) == "\"\"") k.TokenFirst(k.Tok(i), 54);
}

void CheckMatrixPrint(StatementCheck& k) {
  if (k.Empty(2)) {
    k.TextOnly(54);
    CheckMatrixItem(k, 2);
  }
  WalkItemList(k, 2, [&k](int i) { CheckMatrixItem(k, i); });
}

// Tokens 2 and 5 are switches, tokens 3 and 4 take 0..3. So 1 3 0 1 passes, while a 4 in the
// second place draws text 54.
void CheckMatrixAttrib(StatementCheck& k) {
  if (!ZeroOrOne(k.Tok(2))) k.TokenFirst(k.Tok(2), 54);
  for (int i : {3, 4}) {
    const double v = k.Lenient(i);
    if (v < 0 || v > 3) k.TokenFirst(k.Tok(i), 54);
  }
  if (!ZeroOrOne(k.Tok(5))) k.TokenFirst(k.Tok(5), 54);
}

void CheckMatrixBrght(StatementCheck& k) {
  if (k.Empty(2)) k.TokenFirst(k.Tok(2), 54);
  const std::optional<double> level = vb::CDbl(k.Tok(2));
  // The test for a missing number comes first, so that level is not read when the token did not
  // convert.
  if (!level || *level > 3) k.TokenFirst(k.Tok(2), 7);
}

}  // namespace

bool IsQuoted(std::string_view text) {
  // The empty test guards front and back, which must not be called on an empty view. A single
  // quote mark alone counts as quoted, being both first and last character.
  return !text.empty() && text.front() == '"' && text.back() == '"';
}

// Uses the bitmaps the compiler has recorded so far; the other overload lets the caller supply the
// list.
void CheckGlcd(StatementCheck& k) { CheckGlcd(k, k.compiler().records.GlcdBitmaps); }

// A disabled display ends the check after one message. Missing wiring is reported too, but the
// operands are still checked, so their errors show in the same run. A subcommand that matches no
// branch draws no message here.
void CheckGlcd(StatementCheck& k, std::span<const GlcdBitmapSlot> bitmaps) {
  if (!k.model().GLcd.Enable) {
    k.TokenBlank(k.Tok(0), 19);
    return;
  }
  if (!GlcdWiringOf(k.model().GLcd)) k.TextOnly(19);
  const std::string keyword = k.Lower(0);
  if (keyword == "pset" || keyword == "npset") {
    CheckCoordinate(k, 1, 127, 61);
    CheckCoordinate(k, 2, 63, 60);
  }
  const std::string sub = k.Lower(1);
  if (sub == "loadfont") {
    CheckLoadFont(k);
  } else if (sub == "loadbmp") {
    CheckLoadBmp(k, bitmaps);
  } else if (sub == "locate") {
    // LOCATE takes its operands the other way round from PSET: the line first, here only 0..7,
    // then the column 0..127.
    CheckCoordinate(k, 2, 7, 60);
    CheckCoordinate(k, 3, 127, 61);
  } else if (sub == "startline") {
    CheckCoordinate(k, 2, 63, 60);
  } else if (sub == "setfont") {
    CheckSetFont(k);
  } else if (sub == "fill") {
    CheckOperandDefined(k, 2);
  } else if (sub == "read") {
    CheckOperandDefined(k, 2);
    // READ needs an operand other than a literal, unlike FILL above, which adds no such test.
    if (StatementCheck::IsLiteral(k.Tok(2))) k.TokenFirst(k.Tok(2), 54);
  } else if (sub == "line" || sub == "rectangle") {
    CheckOperands(k, 2, 5);
  } else if (sub == "v_line" || sub == "h_line" || sub == "circle") {
    CheckOperands(k, 2, 4);
  } else if (sub == "print" || sub == "printasc") {
    CheckGlcdPrint(k, sub == "printasc");
  }
}

void CheckMatrix(StatementCheck& k) {
  const MatrixSettings& m = k.model().Matrix;
  if (m.Enable == 0) {
    k.TokenBlank(k.Tok(0), 19);
    return;
  }
  // An empty setting, or one that names no pin of the device.
  if (!MatrixWiringOf(k.compiler())) k.TextOnly(19);
  const std::string sub = k.Lower(1);
  if (sub == "print") {
    CheckMatrixPrint(k);
  } else if (sub == "blink") {
    if (!ZeroOrOne(k.Tok(2))) k.TokenFirst(k.Tok(2), 54);
  } else if (sub == "attrib") {
    CheckMatrixAttrib(k);
  } else if (sub == "brght") {
    CheckMatrixBrght(k);
  } else if (sub != "test" && sub != "clear") {
    k.TokenFirst(k.Tok(1), 24);
  }
}

void CheckHid(StatementCheck& k) {
  if (!k.model().UsbSettings.Enabled) {
    k.TokenBlank(k.Tok(0), 19);
    return;
  }
  const std::string sub = k.Lower(1);
  if (sub == "receive" || sub == "send") {
    const bool receive = sub == "receive";
    // 30 is the last index of the token array, which has kLineTokenCount (31) entries. A change of
    // that count must be followed here.
    for (int i = 2; i <= 30; ++i) {
      const std::string& item = k.Tok(i);
      // An empty token is skipped and does not end the loop.
      if (item.empty()) continue;
      const bool quoted = IsQuoted(item);
      const bool literal = StatementCheck::IsLiteral(item);
      const bool variable = !quoted && k.IsRegister(item);
      // RECEIVE takes only registers. SEND also takes strings and literals, so "A" and 5 pass
      // there but draw text 6 under RECEIVE.
      const bool bad = receive ? (quoted || !variable || literal) : !(quoted || variable || literal);
      if (bad) k.TokenFirst(item, 6);
    }
  } else if (sub != "attach" && sub != "detach" && sub != "init") {
    k.TokenFirst(k.Tok(1), 8);
  }
}

}  // namespace veldrano::compiler
