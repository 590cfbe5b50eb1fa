#pragma once
// The windows a compile touches beside the two editors and the output list:
// the GUI implements them; the defaults do nothing (tests, shell drivers).
#include <string>

namespace veldrano::compiler {

class CompileWindows {
 public:
  virtual ~CompileWindows() = default;
  // The HID terminal's Disconnect action.
  virtual void DisconnectHidTerminal() {}
  // Unloads the peripheral sheet.
  virtual void ClosePeripheralSheet() {}
  // Assembler editor input on or off while the compiler writes into it.
  virtual void SetAsmEditorEnabled(bool) {}
  // Empties the assembler window's views of the project include and the macro file.
  virtual void ClearIncludeViews() {}
  // The assembler window's list of echoed source lines.
  virtual void ClearStatementList() {}
  virtual void AddStatementListEntry(const std::string&) {}
  // The progress window: shown before the pre-scans, Abort offered during the passes.
  virtual void ShowProgressWindow() {}
  virtual void ShowAbortButton() {}
  virtual void CloseProgressWindow() {}
  // Marks the BASIC editor line being compiled; -1 marks none.
  virtual void SetHighlightedLine(long) {}
  // Refills the device view's register map.
  virtual void RefreshDeviceView() {}
  // Builds the pin direction tree again (called while it is loaded).
  virtual void RefreshPinWindow() {}
};

}  // namespace veldrano::compiler
