// The BASIC editor's line handling, driven by key events as the user types.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"
#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::editors {
namespace {

class BasicLineHandlingTest : public ::testing::Test, testing::AppFirst {
 protected:
  BasicLineHandlingTest() {
    model.DeviceName = "16F877A";  // the assembler editor stays open
    area.resize(1000, 700);
    hooks.registerLanguages = [this] { ++registrations; };
    children.Attach(&area, &messages, hooks);
    area.show();
    w = children.BasicEditor();
    e = w->editor;
  }
  // A key pressed and released in the editor, as the user types it.
  void Press(int key, const QString& text = QString()) {
    Down(key, text);
    Up(key, text);
  }
  void Down(int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(e, &press);
  }
  void Up(int key, const QString& text = QString()) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(e, &release);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      const int key = c == ' ' ? Qt::Key_Space : QChar(c).toUpper().unicode();
      Press(key, QString(QChar(c)));
    }
  }
  std::string Line(long n) { return e->EditorGetLine(n); }
  QString Hint() { return w->panels[3]->isHidden() ? QString("(hidden)") : w->panels[3]->text(); }
  QString HintText(int n) { return DecodeWindows1252(LoadText(n)); }

  ProjectModel model;
  MemoryMessageBox messages;
  EditorWindowHooks hooks;
  int registrations = 0;
  QMdiArea area;
  EditorChildWindows children{model};
  BasicEditorWindow* w = nullptr;
  CodeEditor* e = nullptr;
};

// From the first line typed: the assembler editor has never been open.
TEST_F(BasicLineHandlingTest, UpAndDownTidyTheLeftLineKeepingItsIndentation) {
  e->SetText(" \t x=y+1\n\ta=>b\n  a><b\nPrint \"a=b  c\"&x\n");
  e->EditorSetBookmark(0, true);
  e->EditorSetCaret(0, 4);
  Press(Qt::Key_Down);
  EXPECT_EQ(Line(0), " \t x = y + 1");
  EXPECT_TRUE(e->EditorBookmark(0));  // tidied in place: the markers stay
  EXPECT_EQ(e->EditorSelection().StartLineNo, 1);
  for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) Press(key);
  EXPECT_EQ(Line(0), " \t x = y + 1");
  EXPECT_EQ(Line(1), "\ta >= b");
  EXPECT_EQ(Line(2), "  a <> b");
  EXPECT_EQ(Line(3), "Print \"a=b  c\"&x");  // not left yet

  // Right and Backspace never tidy.
  e->EditorSetCaret(3, 3);
  Press(Qt::Key_Right);
  Press(Qt::Key_Backspace);
  EXPECT_EQ(Line(3), "Prit \"a=b  c\"&x");
}

TEST_F(BasicLineHandlingTest, EnterTidiesOnlyAtTheEndOfTheLineAndDropsLeadingBlanks) {
  e->SetText("  a=1\nb=2\n");
  e->EditorSetCaret(1, 1);
  Press(Qt::Key_Return);
  EXPECT_EQ(Line(1), "b");
  EXPECT_EQ(Line(2), "=2");
  e->EditorSetCaret(0, 5);
  Press(Qt::Key_Return);
  EXPECT_EQ(Line(0), "a = 1");
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(e->EditorSelection().StartLineNo, 1);
}

TEST_F(BasicLineHandlingTest, ALineOfMoreWordsThanTheSplitterKeepsStaysAsTyped) {
  std::string line = "x=";
  for (int i = 0; i < 20; ++i) line += "a+";
  line += "b";
  e->SetText(line + "\n\n");
  e->EditorSetCaret(0, 0);
  Press(Qt::Key_Down);
  EXPECT_EQ(Line(0), line);
}

TEST_F(BasicLineHandlingTest, ASubLineOpensABlankLineAndADividerOnce) {
  e->SetText("a\nb\nc\nd\ne\nSub Foo\nEnd Sub\nf\n");
  e->EditorSetCaret(5, 3);
  Press(Qt::Key_Right);
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(Line(6), "Sub Foo");
  EXPECT_TRUE(e->EditorDivider(4));
  EXPECT_EQ(e->EditorSelection().StartLineNo, 6);
  for (int key : {Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Down}) Press(key);
  EXPECT_EQ(e->EditorLineCount(), 10);
  EXPECT_EQ(Line(6), "Sub oo");

  // The line that ends the SUB gets its divider; the last line never keeps one.
  ASSERT_EQ(e->EditorSelection().StartLineNo, 7);
  EXPECT_FALSE(e->EditorDivider(7));
  e->EditorSetDivider(9, true);
  Press(Qt::Key_Up);
  EXPECT_TRUE(e->EditorDivider(7));
  EXPECT_FALSE(e->EditorDivider(9));

  // Loaded again, the SUB's blank line is there already: only its divider
  // is drawn, and the text stays as saved.
  e->SetText("a\nb\n\nSub Foo\nEnd Sub\n");
  e->EditorSetCaret(3, 0);
  Press(Qt::Key_Down);
  EXPECT_EQ(e->Text(), "a\nb\n\nSub Foo\nEnd Sub\n");
  EXPECT_TRUE(e->EditorDivider(1));

  // In capitals it is no SUB; among the first two lines nothing is opened.
  e->SetText("SUB LOUD\nSub Top\nx\n");
  for (long line : {0, 1}) {
    e->EditorSetCaret(line, 0);
    Down(Qt::Key_Right);
  }
  EXPECT_EQ(e->EditorLineCount(), 4);
  EXPECT_EQ(Line(1), "Sub Top");
}

TEST_F(BasicLineHandlingTest, EnterAtTheStartOfALineWithADividerTakesTheDividerDownWithTheText) {
  e->SetText("Sub A\nEnd Sub\nx\n");
  e->EditorSetDivider(1, true);
  e->EditorSetCaret(1, 0);
  Press(Qt::Key_Return);
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(Line(2), "End Sub");
  EXPECT_FALSE(e->EditorDivider(1));
  EXPECT_TRUE(e->EditorDivider(2));
  EXPECT_EQ(e->EditorSelection().StartLineNo, 2);
  EXPECT_EQ(e->EditorLineCount(), 5);
}

TEST_F(BasicLineHandlingTest, ASpaceAfterAStatementWordShowsItsHint) {
  e->SetText("\n");
  e->EditorSetCaret(0, 0);
  EXPECT_EQ(Hint(), "(hidden)");
  Type("pause ");
  EXPECT_EQ(Hint(), HintText(309));
  Press(Qt::Key_Right);
  EXPECT_EQ(Hint(), HintText(309));  // Right keeps it
  Type("x ");
  EXPECT_EQ(Hint(), HintText(309));  // no hint: the panel stays
  Press(Qt::Key_Backspace);
  EXPECT_EQ(Hint(), "(hidden)");

  e->SetText("\n\n\n\n");
  e->EditorSetCaret(0, 0);
  Type("Glcd print ");
  EXPECT_EQ(Hint(), HintText(383));
  e->EditorSetCaret(1, 0);
  Type("pwm ");
  EXPECT_EQ(Hint(), HintText(324));
  model.device.Features.HasCcp1 = true;
  e->EditorSetCaret(2, 0);
  Type("pwm ");
  EXPECT_EQ(Hint(), HintText(325));  // the device has CCP1CON
  Press(Qt::Key_Down);
  Type("epwm ");
  EXPECT_EQ(Hint(), HintText(325));
}

TEST_F(BasicLineHandlingTest, ADimLineRegistersTheLanguagesOncePerKeyPress) {
  e->SetText("Dim x As Byte\n\n");
  e->EditorSetCaret(0, 13);
  Down(Qt::Key_Return);  // no key released since the window loaded
  EXPECT_EQ(registrations, 0);
  e->SetText("Dim x As Byte\n\n");
  e->EditorSetCaret(0, 13);
  Up(Qt::Key_A);
  Down(Qt::Key_Right);
  Down(Qt::Key_Right);  // held
  EXPECT_EQ(registrations, 1);
  Up(Qt::Key_Right);
  Down(Qt::Key_Left);  // not one of the line keys
  EXPECT_EQ(registrations, 1);
}

// Keys that move the caret, copy, cancel or ask for help leave the source as
// it was; an edit of the text (typed, deleted, pasted, undone) marks it.
TEST_F(BasicLineHandlingTest, OnlyAnEditOfTheTextMarksTheDocumentUnsaved) {
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool edits;
  };
  const Key keys[] = {
      {Qt::Key_Up, Qt::NoModifier, "", false},       {Qt::Key_Down, Qt::NoModifier, "", false},
      {Qt::Key_End, Qt::NoModifier, "", false},      {Qt::Key_PageDown, Qt::NoModifier, "", false},
      {Qt::Key_Escape, Qt::NoModifier, "", false},   {Qt::Key_F1, Qt::NoModifier, "", false},
      {Qt::Key_C, Qt::ControlModifier, "", false},   {Qt::Key_Control, Qt::NoModifier, "", false},
      {Qt::Key_Right, Qt::NoModifier, "", false},    {Qt::Key_X, Qt::NoModifier, "x", true},
      {Qt::Key_Backspace, Qt::NoModifier, "", true}, {Qt::Key_Delete, Qt::NoModifier, "", true},
      {Qt::Key_V, Qt::ControlModifier, "", true},    {Qt::Key_Z, Qt::ControlModifier, "", true},
  };
  const std::string text = "a = 1\nb = 2\nc = 3\n";
  for (const Key& k : keys) {
    e->SetText(text);
    e->EditorSetCaret(1, 2);
    e->SendScintilla(QsciScintillaBase::SCI_COPYTEXT, 1, "p");
    if (k.key == Qt::Key_Z) e->insert("y");  // something to undo
    model.DocumentSaved = true;
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
    QApplication::sendEvent(e, &release);
    EXPECT_EQ(model.DocumentSaved, !k.edits) << k.key;
    if (!k.edits) EXPECT_EQ(e->Text(), text) << k.key;
  }
}

}  // namespace
}  // namespace veldrano::editors
