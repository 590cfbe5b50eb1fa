#pragma once
// Scans over the whole source before the skeleton is written; the driver
// then gives the declarations they found their RAM.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/resource_owners.h"

namespace veldrano::compiler {

struct Compiler;

// The words of CurrentLine, split into the compiler's line as the statements
// find it, and a copy for the caller to read.
LineTokenList SplitCurrentLine(Compiler& c);

// The owner a statement line declares, by its row of the statement table.
using LineOwner = std::optional<ResourceOwner> (*)(Compiler&, const LineTokenList&);

// Fills InterruptTable: the port-change flag of the COUNT counters (entry 0),
// USB_Service, every SUB name and the timer flag of ON TIMER (its slot in
// onTimerSlot). Each line's declared owner goes through the owners' check:
// a second handler of the same flag is an error and takes no slot.
void BuildInterruptTable(Compiler& c, LineOwner declare);

// The cause (among the compiler's causesPosted) of a line whose handler the
// table refused as a flag's second owner: that error is the line's one.
std::string SecondOwnerCause(long line);

// The cause of a statement line the owners' check refused: it writes
// nothing. A handler's heading keeps its block and its slot.
std::string RefusedOwnerCause(long line);

// A line of the source as a declaration: a DIM line, or a FUNCTION heading,
// which declares its name as DIM name AS type would.
enum class DeclarationKind : uint8_t { None, Dim, Function };

// The allocation's scan of a declaration: LONG, WORD, or the rest.
enum class DeclarationScan : uint8_t { Long, Word, Other, None };

struct SourceDeclaration {
  long line = 0;
  DeclarationKind kind = DeclarationKind::None;
  DeclarationScan scan = DeclarationScan::None;
  int typeToken = 0;  // a FUNCTION heading: the token holding its type
};

// One reading of the source: its declarations, what the program's own
// variables are, and what it uses wherever a statement stands (after THEN,
// after ON TIMER ms).
struct SourceDeclarations {
  std::vector<SourceDeclaration> lines;  // the declaring lines, in source order
  bool words = false;
  bool longs = false;
  bool arrays = false;
  bool decAsc = false;
  bool decBcd = false;
  bool Declares(long line) const;
};

// Reads the editor's lines, one at a time.
SourceDeclarations ReadDeclarations(Compiler& c);

// The FeatureUse flags the declarations and uses settle.
void NoteDeclarations(Compiler& c, const SourceDeclarations& d);


}  // namespace veldrano::compiler
