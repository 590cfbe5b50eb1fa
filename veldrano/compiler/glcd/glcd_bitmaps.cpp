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

std::variant<BitmapLine, std::string> PlanLoadBmp(Compiler& c, const std::string& path, int64_t lines,
                                                  int64_t columns) {
  const std::vector<GlcdBitmapEntry>& bitmaps = c.records.GlcdBitmaps;
  const std::string key = BitmapKey(c.model, path);
  if (FindBitmap(c, key) != bitmaps.end()) return BitmapLine{key, {}, {}};
  const std::optional<GlcdPicture> picture = PictureReader()(ProgramFilePath(c.model.ProjectPath, path));
  if (!picture) return path + " - picture not readable";
  const std::string label = NewBitmapLabel(c, path);
  const auto clash =
      std::find_if(bitmaps.begin(), bitmaps.end(), [&](const GlcdBitmapEntry& e) { return e.label == label; });
  if (clash != bitmaps.end()) return path + " - Label_BMP_" + label + " already names " + clash->path;
  return BitmapLine{key, label,
                    BitmapTableRows(*picture, label, static_cast<int>(lines), static_cast<int>(columns))};
}

// LOADBMP path, lines, columns: a file new in this build gets its table and
// its drawing routine first; each statement then loads the size and the left
// edge and calls the routine.
void EmitGlcdLoadBmp(Compiler& c) {
  const std::string path = OperandName(c, 2);
  const int lines = static_cast<int>(SizeOf(c, 3));
  const int columns = static_cast<int>(SizeOf(c, 4));
  const BitmapLine& plan = c.checked.bitmap;
  if (plan.key != BitmapKey(c.model, path)) throw GeneratorDefect("LOADBMP " + path + " without its check's picture");
  std::vector<GlcdBitmapEntry>& bitmaps = c.records.GlcdBitmaps;
  auto entry = FindBitmap(c, plan.key);
  if (entry == bitmaps.end()) {
    bitmaps.push_back({plan.key, plan.label, lines, columns});
    if (!c.model.ProjectPath.empty()) {
      IncludeText table;
      for (const std::string& row : plan.tableRows) table.Line(row);
      AppendToInclude(c, table);
    }
    WriteRoutine(c, plan.label, columns);
    entry = bitmaps.end() - 1;
  }
  const int pageLines = std::max(kPageLines, (lines + kPageLines - 1) / kPageLines * kPageLines);
  EmitMove(c, NamedOperand(c, "GLCDREG1"), ConstantOperand(columns));
  EmitMove(c, NamedOperand(c, "GLCDREG2"), ConstantOperand(pageLines));
  EmitMove(c, NamedOperand(c, "GLCDREG3"), NamedOperand(c, "GLCDCOL"));
  Op(c, "CALL", "LABEL_GLCD_BMP_" + entry->label);
}

}  // namespace veldrano::compiler
