/*
 * Both functions combine name lists held in the project model into a language definition and set
 * it on the editor passed in.
 */
#include "veldrano/ui/editors/editor_languages.h"

#include <string>
#include <vector>

#include "veldrano/compiler/skeleton/runtime_registers.h"
#include "veldrano/editors/language_definition.h"
#include "veldrano/editors/user_identifiers.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/code_editor.h"

namespace veldrano::editors {

void RegisterBasicLanguage(ProjectModel& model, CodeEditor& basicEditor) {
  // Runs before the definition is built, because ReservedNameList is read from the model further
  // down. RegisterAsmLanguage has no such call and takes the list as it stands.
  compiler::BuildReservedNames(model);
  std::vector<std::string> lines;
  const long count = basicEditor.EditorLineCount();
  lines.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) lines.push_back(basicEditor.EditorGetLine(i));
  basicEditor.EditorSetLanguage(BasicLanguageDefinition(model.device.DeviceSymbolList,
                                                        model.compiler.ReservedNameList, CollectUserIdentifiers(lines)));
}

void RegisterAsmLanguage(ProjectModel& model, CodeEditor& asmEditor) {
  asmEditor.EditorSetLanguage(AsmLanguageDefinition(model.device.DeviceSymbolList, model.compiler.ReservedNameList,
                                                    model.device.VariableSymbolList));
}

}  // namespace veldrano::editors
