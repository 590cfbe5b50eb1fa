#pragma once
// What the source reader needs from the rest of the assembler: ending a
// macro expansion, evaluating a WHILE condition, substitution into a line
// and the progress of the file being read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvoren {

struct SourceFileRecord;

class ReaderContext {
 public:
  virtual ~ReaderContext() = default;

  // Ends the innermost macro expansion (its level and stack entry).
  virtual void PopMacroLevel() = 0;
  virtual std::int32_t EvaluateCondition(const std::string& condition) = 0;
  // Macro arguments and #defines substituted into `text`: `limit` as the
  // substitution's, `evaluateForm` for the "name#v(expression)" form. False
  // when the text stands as it is; else the result is in `out` (not `text`'s
  // own string).
  virtual bool Substitute(std::string_view text, std::size_t limit, bool evaluateForm, std::string& out) = 0;
  // The last Substitute made the text longer than the line limit (and said so).
  virtual bool SubstitutionOverflowed() const = 0;
  // The blanks the tabs of the texts the last Substitute put in added beyond
  // one character each.
  virtual std::size_t SubstitutedTabBlanks() const = 0;
  // True when the innermost level is a macro expansion with this parameter.
  virtual bool IsMacroParameter(std::string_view word) = 0;
  // A line of `file` was read in pass 2 with the listing active.
  virtual void FileProgress(const SourceFileRecord& file) = 0;
};

}  // namespace halvoren
