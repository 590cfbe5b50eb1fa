#include "veldrano/compiler/glcd/glcd_bitmaps.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/project_paths.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {
namespace {

constexpr int kPageLines = 8;
// The assembler keeps 32 characters of a label: "LABEL_GLCD_BMP_", the
// bitmap's name and "_F" must fit.
constexpr std::size_t kLongestLabel = 15;
constexpr int kLastColumnOfRow[] = {32, 64, 96};  // a "dt" row ends after these

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// A size operand's value; a name there fails the statement.
int64_t SizeOf(Compiler& c, int token) { return OperandNumberOr(c, token, 0); }

// The routine draws GLCDREG1 columns a page for GLCDREG2 / 8 pages from the
// table offset GLCDREG, starting each page at column GLCDREG3 one page
// lower. The table holds `stride` bytes a page, so a narrower draw skips the
// rest of each page.
void WriteRoutine(Compiler& c, const std::string& label, int stride) {
  const std::string routine = "LABEL_GLCD_BMP_" + label;
  const std::string fetch = "LABEL_bmpByte_" + label;
  const int32_t n = c.records.LabelCounter;
  const std::string page = "LABEL_" + std::to_string(n);
  const std::string column = "LABEL_" + std::to_string(n + 1);
  c.records.LabelCounter = n + 2;
  Op(c, "GOTO", routine + "_F");
  c.out.Line(routine);
  EmitClear(c, "GLCDREG");
  c.out.Line(page);
  EmitMove(c, NamedOperand(c, "WREG1"), NamedOperand(c, "GLCDREG1"));
  c.out.Line(column);
  Op(c, "CALL", fetch);
  Op(c, "CALL", "LABEL_Data_Write");
  EmitInc(c, "GLCDREG");
  Op(c, "decfsz", "WREG1,1");
  Op(c, "GOTO", column);
  EmitLoadW(c, ConstantOperand(8), 0);
  Op(c, "SUBWF", "GLCDREG2,1");
  Op(c, "SKPNZ");
  Op(c, "RETURN");
  Op(c, "movf", "GLCDREG1,0");
  Op(c, "sublw", AsmNumber(stride, AsmForm::Decimal));
  Op(c, "addwf", "GLCDREG,1");
  EmitBitOp(c, BitOp::SkipIfClear, "c");
  Op(c, "incf", "GLCDREG+1,1");
  EmitMove(c, NamedOperand(c, "GLCDCOL"), NamedOperand(c, "GLCDREG3"));
  Op(c, "INCF", "GLCDLIN,1");
  Op(c, "call", "LABEL_Glcd_Locate");
  Op(c, "GOTO", page);
  c.out.Line(fetch);
  Op(c, "Gt@char", "Label_BMP_" + label + ",GLCDREG+1,GLCDREG");
  c.out.Line(routine + "_F");
}

std::vector<GlcdBitmapEntry>::iterator FindBitmap(Compiler& c, const std::string& key) {
  std::vector<GlcdBitmapEntry>& bitmaps = c.records.GlcdBitmaps;
  return std::find_if(bitmaps.begin(), bitmaps.end(), [&](const GlcdBitmapEntry& e) { return e.path == key; });
}

}  // namespace

std::string BitmapKey(const ProjectModel& m, const std::string& text) {
  return ProgramFilePath(m.ProjectPath, text).lexically_normal().string();
}

std::string BitmapLabel(const std::string& fileName) {
  std::string label = fileName;
  for (char& ch : label)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') ch = '_';
  return label;
}

std::vector<std::string> BitmapTableRows(const GlcdPicture& picture, const std::string& label, int lines,
                                         int columns) {
  std::vector<std::string> rows{"Label_BMP_" + label};
  const int pages = std::max(1, (lines + kPageLines - 1) / kPageLines);
  for (int p = 0; p < pages; ++p) {
    std::string row = "        dt   ";
    for (int x = 0; x < columns; ++x) {
      int value = 0;
      for (int k = 0; k < kPageLines; ++k)
        if (picture.Set(x, p * kPageLines + k)) value |= 1 << k;
      row += AsmNumber(value, AsmForm::Hex);
      const bool rowEnds = std::find(std::begin(kLastColumnOfRow), std::end(kLastColumnOfRow), x) !=
                           std::end(kLastColumnOfRow);
      if (rowEnds && x + 1 < columns) {
        rows.push_back(row);
        row = "        dt ";
      } else if (x + 1 < columns) {
        row += ",";
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// The table of the picture LOADBMP names, into the include file being
// written, under the label its bitmap was registered with.
void CaricaBMP(Compiler& c, IncludeText& out, std::string& picturePath, std::string& bitmapName, int16_t& lines,
               int16_t& columns) {
  const std::optional<GlcdPicture> picture = PictureReader()(ProgramFilePath(c.model.ProjectPath, picturePath));
  if (!picture) {
    AddError(c, c.CurrentLine, picturePath + " - picture not readable");
    return;
  }
  const auto entry = FindBitmap(c, BitmapKey(c.model, picturePath));
  const std::string label = entry != c.records.GlcdBitmaps.end() ? entry->label : BitmapLabel(bitmapName);
  for (std::string& row : BitmapTableRows(*picture, label, lines, columns)) out.Line(row);
}

void AddBitmapTable(Compiler& c, const std::string& path, int64_t lines, int64_t columns) {
  if (c.model.ProjectPath.empty()) return;
  if (lines > INT16_MAX || columns > INT16_MAX) throw StatementFailure("bitmap size outside 16 bits");
  std::string picture = path;
  std::string name = FileNameOfPath(picture);  // unquotes the picture's path
  auto height = static_cast<int16_t>(lines);
  auto width = static_cast<int16_t>(columns);
  IncludeText out;
  CaricaBMP(c, out, picture, name, height, width);
  AppendToInclude(c, out);
}

namespace {

// The label of a picture new in this build: its file name, cut to the
// longest label with the count of pictures before it.
std::string NewBitmapLabel(Compiler& c, const std::string& path) {
  std::string file = path;
  std::string label = BitmapLabel(FileNameOfPath(file));
  if (label.size() > kLongestLabel) {
    const std::string serial = "_" + std::to_string(c.records.GlcdBitmaps.size());
    label = label.substr(0, kLongestLabel - serial.size()) + serial;
  }
  return label;
}

}  // namespace

std::optional<std::string> LoadBmpRefusal(Compiler& c, const std::string& path) {
  const std::vector<GlcdBitmapEntry>& bitmaps = c.records.GlcdBitmaps;
  if (FindBitmap(c, BitmapKey(c.model, path)) != bitmaps.end()) return std::nullopt;
  if (!PictureReader()(ProgramFilePath(c.model.ProjectPath, path))) return path + " - picture not readable";
  const std::string label = NewBitmapLabel(c, path);
  const auto clash =
      std::find_if(bitmaps.begin(), bitmaps.end(), [&](const GlcdBitmapEntry& e) { return e.label == label; });
  if (clash != bitmaps.end()) return path + " - Label_BMP_" + label + " already names " + clash->path;
  return std::nullopt;
}

// LOADBMP path, lines, columns: a file new in this build gets its table and
// its drawing routine first; each statement then loads the size and the left
// edge and calls the routine.
void EmitGlcdLoadBmp(Compiler& c) {
  std::string path = OperandName(c, 2);
  const int64_t lineCount = SizeOf(c, 3);
  const int64_t columnCount = SizeOf(c, 4);
  const int lines = static_cast<int>(lineCount);
  const int columns = static_cast<int>(columnCount);
  std::vector<GlcdBitmapEntry>& bitmaps = c.records.GlcdBitmaps;
  const std::string key = BitmapKey(c.model, path);
  auto entry = FindBitmap(c, key);
  if (entry == bitmaps.end()) {
    if (const std::optional<std::string> refused = LoadBmpRefusal(c, path)) return AddErrorOrDefect(c, *refused);
    const std::string label = NewBitmapLabel(c, path);
    bitmaps.push_back({key, label, lines, columns});
    AddBitmapTable(c, path, lineCount, columnCount);
    WriteRoutine(c, label, columns);
    entry = bitmaps.end() - 1;
  }
  const int pageLines = std::max(kPageLines, (lines + kPageLines - 1) / kPageLines * kPageLines);
  EmitMove(c, NamedOperand(c, "GLCDREG1"), ConstantOperand(columns));
  EmitMove(c, NamedOperand(c, "GLCDREG2"), ConstantOperand(pageLines));
  EmitMove(c, NamedOperand(c, "GLCDREG3"), NamedOperand(c, "GLCDCOL"));
  Op(c, "CALL", "LABEL_GLCD_BMP_" + entry->label);
}

}  // namespace veldrano::compiler
