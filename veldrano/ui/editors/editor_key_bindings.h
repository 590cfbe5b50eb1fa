#pragma once
// EditorGlobals' key bindings: built-in commands of the code-editor control
// with the keys that run them. The bindings are the control library's, not
// one editor's: a binding removed is gone from every editor, now and later.
#include <QList>
#include <QPointer>

class QsciScintilla;

namespace veldrano::editors {

// Command numbers with key bindings.
namespace cmd {
inline constexpr int kUpperCase = 129;
inline constexpr int kLineDelete = 139;
inline constexpr int kLineCut = 140;
inline constexpr int kLineCopy = 160;
inline constexpr int kLowerCase = 161;
inline constexpr int kLineTranspose = 197;
inline constexpr int kLineDuplicate = 198;
}  // namespace cmd

struct EditorKeyBinding {
  int command = 0;
  int key = 0;  // Qt key with modifiers; 0 none
};

class EditorGlobals {
 public:
  static int EditorKeyBindingCount(int command);
  // Binding `index` (0..count-1) of the command; key 0 outside that range.
  static EditorKeyBinding EditorKeyBindingAt(int command, int index);
  static void EditorRemoveKeyBinding(const EditorKeyBinding& binding);
  // Gives a new editor the bindings as they stand.
  static void AdoptEditor(QsciScintilla& editor);
};

}  // namespace veldrano::editors
