#pragma once
// What the editor windows ask of the main window and of the windows around
// them. Each hook may be left empty; the window then does without it.
#include <QColor>
#include <filesystem>
#include <functional>
#include <string>

#include "veldrano/base/source_document.h"

namespace veldrano::editors {

struct EditorWindowHooks {
  // Where the editor settings files are installed (empty: the running
  // program's folder).
  std::filesystem::path programFolder;
  // The File menu's Save command for the BASIC source (asks for a name when
  // the document has none); Cancelled when nothing was written.
  std::function<SaveResult()> saveDocument;
  // The same for the source and its settings alone, the Yes of the close
  // question that names the source: the assembler editor's edits are asked
  // about on their own, naming its file.
  std::function<SaveResult()> saveSource;
  // The Yes of the assembler editor's question about its edits: the program
  // written as Save writes it, asking first when another program changed the
  // file on disk (No there keeps the file and drops the edits); Cancelled
  // when the command is to stop.
  std::function<SaveResult()> saveProgram;
  // Whether the project's settings changed since they were last read or
  // saved: closing the BASIC editor then asks to save as for its text.
  std::function<bool()> settingsChanged;
  // The main window's Edit menu as a pop-up menu at the mouse position.
  std::function<void()> popupEditMenu;
  // The options dialog for the editor kind ("BAS" or "ASM"), on its first tab.
  std::function<void(const std::string& editorKind)> showOptions;
  // The back colour of the main window's left panel, for the toolbar strips.
  std::function<QColor()> leftPanelColor;
  // Closing the BASIC editor also closes these windows.
  std::function<void()> closeOutputWindow;
  std::function<void()> closeAsmEditor;
  // Asked after the BASIC editor's own question: false keeps both open (the
  // assembler editor's edits are asked about before they go).
  std::function<bool()> asmEditorMayClose;
  // Registers the languages again: the BASIC editor's, and the assembler
  // editor's while that window is open.
  std::function<void()> registerLanguages;
  // The BASIC editor in front, taking the keys (the assembler editor's "Basic" button).
  std::function<void()> showBasicEditor;
};

}  // namespace veldrano::editors
