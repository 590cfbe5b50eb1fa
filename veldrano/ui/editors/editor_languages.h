#pragma once
// Registering the languages of the two editors: each builds its definition
// from the project as it is now and gives it to that editor alone.
namespace veldrano {
struct ProjectModel;
}

namespace veldrano::editors {

class CodeEditor;

// The BASIC language over the device's names, the reserved names (built
// afresh for the current settings) and the names the editor's text declares.
void RegisterBasicLanguage(ProjectModel& model, CodeEditor& basicEditor);

// The assembler language over the device's names, the reserved names and the
// allocated variables.
void RegisterAsmLanguage(ProjectModel& model, CodeEditor& asmEditor);

}  // namespace veldrano::editors
