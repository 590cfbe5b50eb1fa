#pragma once
// What the output window asks of the two source editors: their line counts
// and moving the caret to a line. The main window connects it to the BASIC
// editor and the assembler editor.
namespace veldrano::ui {

class EditorNavigator {
 public:
  virtual ~EditorNavigator() = default;
  virtual int BasicLineCount() = 0;
  // Brings the BASIC editor to the front, gives it the focus and puts the
  // caret on line `index` (counted from 0).
  virtual void GoToBasicLine(int index) = 0;
  virtual int AsmLineCount() = 0;
  // The same for the assembler editor.
  virtual void GoToAsmLine(int index) = 0;
};

// No editors: every count is 0, so nothing is ever moved.
class NoEditorNavigator final : public EditorNavigator {
 public:
  int BasicLineCount() override { return 0; }
  void GoToBasicLine(int) override {}
  int AsmLineCount() override { return 0; }
  void GoToAsmLine(int) override {}
};

}  // namespace veldrano::ui
