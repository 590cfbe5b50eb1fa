#include "veldrano/compiler/compile/declaration_allocation.h"

#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/checks/prepasses.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/generated_names.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// A name the program declares from a family of the compiler's own names is
// refused at its line; the compiler's own declarations do not pass here.
bool RefusedAsCompilerName(Compiler& c, const std::string& name) {
  if (!InGeneratedNameFamily(StripArrayIndex(name))) return false;
  AddError(c, c.CurrentLine, name + LoadText(58));
  c.refusedNames.insert(vb::UCase(StripArrayIndex(name)));
  return true;
}

// The declaration of CurrentLine compiled: the DIM line as it is, a FUNCTION
// heading as DIM name AS type; the parameters are no part of it.
void AllocateLine(Compiler& c, const SourceDeclaration& d, const LineTokenList& t) {
  if (RefusedAsCompilerName(c, t[1])) return;
  if (d.kind == DeclarationKind::Dim) {
    CompileStatement(c);
    return;
  }
  CompileStatementTokens(c, {"DIM", t[1], "AS", t[static_cast<std::size_t>(d.typeToken)]});
}

}  // namespace

void AllocateVariablesByWidth(Compiler& c, const SourceDeclarations& d) {
  const long count = c.EditorLineCount();
  for (DeclarationScan scan : {DeclarationScan::Long, DeclarationScan::Word, DeclarationScan::Other}) {
    for (const SourceDeclaration& line : d.lines) {
      if (line.scan != scan) continue;
      c.CurrentLine = line.line;
      AllocateLine(c, line, SplitCurrentLine(c));
      c.DropSourceLines();
    }
  }
  PlaceDeclaredWithoutRoom(c);
  // The last line's tokens stay current afterwards.
  if (count > 0) {
    c.CurrentLine = count - 1;
    SplitLine(c);
    c.DropSourceLines();
    c.CurrentLine = count;
  }
}

}  // namespace veldrano::compiler
