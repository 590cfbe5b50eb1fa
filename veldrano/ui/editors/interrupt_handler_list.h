#pragma once
// The BASIC editor's interrupt handler list: one "Sub <flag> <description>"
// entry per interrupt checked in the interrupt window; choosing one goes to
// that handler in the source, or appends an empty handler block.
#include <QComboBox>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::editors {

class CodeEditor;

// The entries for the checked interrupts, interrupt-on-change pins left out.
std::vector<std::string> InterruptSubEntries(const ProjectModel& model);

// An entry's flag name (characters 4 to 10, trimmed) and its comment text
// (character 11 on).
std::string HandlerFlag(std::string_view entry);
std::string HandlerComment(std::string_view entry);

// The first line holding "Sub " and the flag, in any case.
std::optional<long> FindHandlerLine(const std::vector<std::string>& lines, std::string_view flag);

// The six lines appended for a handler that is not there yet.
std::vector<std::string> HandlerBlock(std::string_view flag, std::string_view comment);

// Puts the caret on the entry's handler, appending the block first when the
// source has none. An entry without a flag does nothing.
void GotoOrInsertInterruptSub(CodeEditor& editor, std::string_view entry);

// Characters typed into the list are dropped: only choosing an entry acts.
void IgnoreTypedCharacters(QComboBox& list);

}  // namespace veldrano::editors
