// Whatever brings an editor forward makes it the one that takes the keys,
// Save and Print: the main toolbar's "Basic" and "ASM List" buttons and the
// assembler editor's own "Basic" button, also with the assembler editor
// maximised behind the BASIC editor.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPrinter>
#include <functional>

#include "common/profile_file.h"
#include "veldrano/ui/controls/x_frame.h"
#include "veldrano/ui/editors/code_editor.h"
#include "veldrano/ui/main/left_panel.h"
#include "veldrano/ui/main/tests/app_test_support.h"

namespace veldrano::ui {
namespace {

using testing::AppFixture;

void Click(QWidget& target) {
  const QPointF at(target.width() / 2.0, target.height() / 2.0);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  }
  QApplication::processEvents();
}

// Keys as the keyboard sends them: to the widget that has the focus.
void Type(const std::string& text) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  for (char c : text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(focus, &key);
    }
  }
  QApplication::processEvents();
}

bool Holds(const editors::CodeEditor& editor, const char* text) {
  return editor.Text().find(text) != std::string::npos;
}

TEST(EditorFocusTest, TheEditorBroughtForwardTakesTheKeysSaveAndPrint) {
  AppFixture f("editor_focus");
  f.window->Load();
  f.PickProcessor("16F877A");
  f.SaveNewProject("FIRST.MPT", "DIM n AS BYTE\r\nn = .1\r\n");
  f.window->ToolbarClick(7);  // Build all
  ASSERT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
  f.window->resize(1024, 768);
  f.window->show();
  f.window->activateWindow();
  QApplication::processEvents();
  editors::BasicEditorWindow* basic = f.editors->OpenBasicEditorWindow();
  editors::AsmEditorWindow* assembler = f.editors->OpenAsmEditorWindow();
  ASSERT_NE(basic, nullptr);
  ASSERT_NE(assembler, nullptr);
  auto* asmFrame = qobject_cast<QMdiSubWindow*>(assembler->parentWidget());
  std::string printed;
  f.printChooser = [&printed](QPrinter& printer) {
    printed = printer.docName().toStdString();
    return false;
  };

  // The other editor is the active one and has the keys; then a click on a button.
  auto intoBasic = [&] {
    f.Activate(basic);
    basic->editor->setFocus();
  };
  auto intoAsm = [&] {
    f.Activate(assembler);
    assembler->editor->setFocus();
  };
  auto asmMaximisedBehindBasic = [&] {
    intoAsm();
    asmFrame->showMaximized();
    QApplication::processEvents();
  };
  const struct {
    const char* name;
    std::function<void()> before;
    std::function<QWidget*()> button;
    bool basicTakes;
  } cases[] = {
      {"toolbar Basic", intoAsm, [&] { return f.window->Panel()->toolbarButtons[4]; }, true},
      {"toolbar ASM List", intoBasic, [&] { return f.window->Panel()->toolbarButtons[5]; }, false},
      {"assembler editor's Basic", intoAsm, [&] { return assembler->toolbar->buttons[4]; }, true},
      {"toolbar Basic over a maximised assembler editor", asmMaximisedBehindBasic,
       [&] { return f.window->Panel()->toolbarButtons[4]; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    Click(*c.button());
    Type("zzz");
    editors::CodeEditor& taker = c.basicTakes ? *basic->editor : *assembler->editor;
    editors::CodeEditor& other = c.basicTakes ? *assembler->editor : *basic->editor;
    EXPECT_TRUE(Holds(taker, "zzz"));
    EXPECT_FALSE(Holds(other, "zzz"));
    f.window->PrintCommand();
    EXPECT_EQ(printed, c.basicTakes ? "FIRST-basic" : "FIRST-asm");
    taker.undo();
    taker.undo();
    taker.undo();
    asmFrame->showNormal();
  }

  // Save writes what was typed into the source, not into the generated program.
  Click(*f.window->Panel()->toolbarButtons[4]);
  Type("zzz");
  ASSERT_EQ(f.window->SaveDocument(), SaveResult::Saved);
  EXPECT_NE(common::ReadFileBytes(f.folder / "FIRST.MPT").value().find("zzz"), std::string::npos);
  EXPECT_EQ(common::ReadFileBytes(f.folder / "FIRST.ASM").value().find("zzz"), std::string::npos);
}

}  // namespace
}  // namespace veldrano::ui
