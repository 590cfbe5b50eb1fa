#include "veldrano/ui/editors/editor_key_bindings.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <array>
#include <vector>

namespace veldrano::editors {

namespace {

struct BoundCommand {
  int number;
  QsciCommand::Command command;
  int key;
};

constexpr std::array<BoundCommand, 7> kCommands = {{
    {cmd::kUpperCase, QsciCommand::SelectionUpperCase, Qt::CTRL | Qt::SHIFT | Qt::Key_U},
    {cmd::kLineDelete, QsciCommand::LineDelete, Qt::CTRL | Qt::SHIFT | Qt::Key_L},
    {cmd::kLineCut, QsciCommand::LineCut, Qt::CTRL | Qt::Key_L},
    {cmd::kLineCopy, QsciCommand::LineCopy, Qt::CTRL | Qt::SHIFT | Qt::Key_T},
    {cmd::kLowerCase, QsciCommand::SelectionLowerCase, Qt::CTRL | Qt::Key_U},
    {cmd::kLineTranspose, QsciCommand::LineTranspose, Qt::CTRL | Qt::Key_T},
    {cmd::kLineDuplicate, QsciCommand::LineDuplicate, Qt::CTRL | Qt::Key_D},
}};

struct Bindings {
  std::vector<std::vector<int>> keys;  // by position in kCommands
  std::vector<QPointer<QsciScintilla>> editors;
};

Bindings& State() {
  static Bindings state = [] {
    Bindings b;
    for (const BoundCommand& c : kCommands) b.keys.push_back({c.key});
    return b;
  }();
  return state;
}

int Position(int command) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].number == command) return static_cast<int>(i);
  }
  return -1;
}

void Apply(QsciScintilla& editor) {
  const Bindings& state = State();
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    QsciCommand* command = editor.standardCommands()->find(kCommands[i].command);
    if (!command) continue;
    const std::vector<int>& keys = state.keys[i];
    command->setKey(keys.empty() ? 0 : keys[0]);
    command->setAlternateKey(keys.size() > 1 ? keys[1] : 0);
  }
}

}  // namespace

int EditorGlobals::EditorKeyBindingCount(int command) {
  const int at = Position(command);
  return at < 0 ? 0 : static_cast<int>(State().keys[static_cast<std::size_t>(at)].size());
}

EditorKeyBinding EditorGlobals::EditorKeyBindingAt(int command, int index) {
  const int at = Position(command);
  if (at < 0 || index < 0 || index >= EditorKeyBindingCount(command)) return {command, 0};
  return {command, State().keys[static_cast<std::size_t>(at)][static_cast<std::size_t>(index)]};
}

void EditorGlobals::EditorRemoveKeyBinding(const EditorKeyBinding& binding) {
  const int at = Position(binding.command);
  if (at < 0) return;
  Bindings& state = State();
  std::vector<int>& keys = state.keys[static_cast<std::size_t>(at)];
  keys.erase(std::remove(keys.begin(), keys.end(), binding.key), keys.end());
  std::erase_if(state.editors, [](const QPointer<QsciScintilla>& e) { return e.isNull(); });
  for (const auto& editor : state.editors) Apply(*editor);
}

void EditorGlobals::AdoptEditor(QsciScintilla& editor) {
  State().editors.emplace_back(&editor);
  Apply(editor);
}

}  // namespace veldrano::editors
