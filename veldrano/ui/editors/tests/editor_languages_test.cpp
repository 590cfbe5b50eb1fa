/*
 * Checks which token class and colours the BASIC and assembler editors give their text, using the
 * real child windows on a model. Each check styles the text first and then reads the style number
 * at a line and column. Names declared in the source or brought by a device are coloured only
 * after a language is registered again, so tests look at the same character before and after that
 * step. Key signals are emitted directly, with no real key events.
 */
#include <gtest/gtest.h>

#include <QMdiArea>

#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/editors/editor_child_windows.h"
#include "veldrano/ui/editors/editor_languages.h"
#include "veldrano/ui/editors/tests/editor_test_app.h"

namespace veldrano::editors {
namespace {

// The token class the editor draws the character at (line, column) in.
TokenClass ClassAt(CodeEditor& editor, int line, int column) {
  // Scintilla styles text lazily, so the whole text is styled here first; otherwise the style read
  // below could be out of date.
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  const long position = editor.positionFromLineIndex(line, column);
  return static_cast<TokenClass>(
      editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

class EditorLanguagesTest : public ::testing::Test, testing::AppFirst {
 protected:
  EditorLanguagesTest() {
    model.DeviceName = "16F877A";  // the assembler editor stays open
    area.resize(1000, 700);
    children.Attach(&area, &messages);
    area.show();
  }
  ProjectModel model;
  MemoryMessageBox messages;
  QMdiArea area;
  // Declared last, so it is constructed after the model it takes and destroyed before the model
  // and the area.
  EditorChildWindows children{model};
};

TEST_F(EditorLanguagesTest, TheBasicEditorColoursItsLanguageAndTheNamesOfAFinishedDimLine) {
  CodeEditor& e = *children.BasicEditor()->editor;
  e.SetText("Dim counter As Byte\npwmon\n  End   Sub\nx = counter + 12 ' note\nPrint \"hi\"\nWREG1 = 0\n");
  EXPECT_EQ(ClassAt(e, 1, 0), TokenClass::Keyword);       // pwmon
  // Two blanks, "End" and three more blanks put "Sub" at column 8, so the pair is recognised
  // despite the wide gap.
  EXPECT_EQ(ClassAt(e, 2, 8), TokenClass::Keyword);       // the Sub of End Sub
  EXPECT_EQ(ClassAt(e, 3, 14), TokenClass::Number);       // 12
  EXPECT_EQ(ClassAt(e, 3, 18), TokenClass::Comment);      // ' note
  EXPECT_EQ(ClassAt(e, 4, 7), TokenClass::String);        // "hi"
  EXPECT_EQ(ClassAt(e, 5, 0), TokenClass::ReservedRegister);  // WREG1
  EXPECT_EQ(ClassAt(e, 0, 4), TokenClass::Text);          // declared after the last registration

  // A key released, then Enter on the DIM line: the languages are registered again.
  emit e.KeyUp(13, 0);
  // Column 19 is the end of "Dim counter As Byte".
  e.EditorSetCaret(0, 19);
  emit e.KeyDown(13, 0);
  EXPECT_EQ(ClassAt(e, 0, 4), TokenClass::WorkRegister);
  EXPECT_EQ(ClassAt(e, 3, 4), TokenClass::WorkRegister);

  // A held key (key-downs without a key-up) registers once; Right counts, Space not.
  e.EditorInsertLine(6, "Dim total As Word");
  e.EditorSetCaret(6, 0);
  // No key-up has followed the Enter above, so this Down counts as held and registers nothing.
  emit e.KeyDown(40, 0);
  EXPECT_EQ(ClassAt(e, 6, 4), TokenClass::Text);
  emit e.KeyUp(40, 0);
  // Space does not register, yet it uses up the key-up before it. The Right that follows therefore
  // counts as held, and registration waits for the next key-up.
  emit e.KeyDown(32, 0);
  emit e.KeyDown(39, 0);
  EXPECT_EQ(ClassAt(e, 6, 4), TokenClass::Text);
  emit e.KeyUp(39, 0);
  emit e.KeyDown(39, 0);
  EXPECT_EQ(ClassAt(e, 6, 4), TokenClass::WorkRegister);
}

TEST_F(EditorLanguagesTest, TokenStylesTakeTheColoursAndFontStylesOfTheirEntries) {
  CodeEditor& e = *children.BasicEditor()->editor;
  auto fore = [&e](TokenClass c) {
    return static_cast<int32_t>(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(c)));
  };
  for (TokenClass c : {TokenClass::Keyword, TokenClass::Comment, TokenClass::SpecialRegister}) {
    EXPECT_EQ(fore(c), e.EditorGetColor(color::OfToken(c)));
    EXPECT_NE(fore(c), e.EditorGetColor(color::OfToken(TokenClass::Text)));  // the defaults tell them apart
  }
  e.EditorSetColor(color::OfToken(TokenClass::Keyword), 0x123456);
  e.EditorSetColor(color::BackOfToken(TokenClass::Keyword), 0x654321);
  e.EditorSetFontStyle(static_cast<int>(TokenClass::Keyword), 1);
  EXPECT_EQ(fore(TokenClass::Keyword), 0x123456);
  // Style 2 is the keyword class and style 0 plain text, which must not turn bold along with it.
  EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 2UL), 0x654321);
  EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, 2UL), 1);
  EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, 0UL), 0);
  // Input switched off and on again (as a compile does): the control sets
  // every style anew, to the same colours.
  e.setEnabled(false);
  e.setEnabled(true);
  EXPECT_EQ(fore(TokenClass::Keyword), 0x123456);
  EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 2UL), 0x654321);
  EXPECT_EQ(fore(TokenClass::Comment), e.EditorGetColor(color::OfToken(TokenClass::Comment)));
  // The default style covers the area without text, so it has to follow the window colour.
  EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)),
            e.EditorGetColor(color::kWindow));
}

TEST_F(EditorLanguagesTest, ADeviceLoadColoursItsRegistersInBothEditors) {
  CodeEditor& basic = *children.BasicEditor()->editor;
  basic.SetText("PORTB = 1\n");
  AsmEditorWindow* assembler = children.AsmEditor();
  ASSERT_NE(assembler, nullptr);
  CodeEditor& generated = *assembler->editor;
  generated.ShowLines({"        movwf   PORTB", "        movlw   'A'"});
  EXPECT_EQ(ClassAt(generated, 0, 8), TokenClass::Keyword);  // movwf, in lower case
  EXPECT_EQ(ClassAt(generated, 1, 16), TokenClass::Comment);  // 'A'
  // Before the device is loaded, PORTB is an unknown name in both editors.
  EXPECT_EQ(ClassAt(basic, 0, 0), TokenClass::Text);
  EXPECT_EQ(ClassAt(generated, 0, 16), TokenClass::Text);

  NullProjectObserver quiet;
  // The reset reports to a separate observer, so the windows hear of the load alone, through the
  // services below.
  ResetDeviceAndCompilerState(model, quiet);
  DeviceLoadServices services;
  services.programFolder = VELDRANO_DATA_DIR;
  services.messageBox = &messages;
  services.observer = &children;
  ASSERT_TRUE(LoadProjectDevice(model, services));
  EXPECT_EQ(ClassAt(basic, 0, 0), TokenClass::SpecialRegister);
  EXPECT_EQ(ClassAt(generated, 0, 16), TokenClass::SpecialRegister);
}

TEST_F(EditorLanguagesTest, EachEditorKeepsItsOwnLanguage) {
  CodeEditor& basic = *children.BasicEditor()->editor;
  basic.SetText("Dim x As Byte\nmovwf\n");
  CodeEditor& generated = *children.AsmEditor()->editor;  // opened after the BASIC editor
  generated.ShowLines({"        movwf   counter", "        Dim"});
  // Set after both editors are open, so the name stays plain until the assembler language is
  // registered again.
  model.device.VariableSymbolList = "\n0/32\ncounter\n";
  // Each language's keyword is plain text in the other editor, so a definition shared between the
  // two would fail here whichever was registered last.
  auto expectUnchanged = [&] {
    EXPECT_EQ(ClassAt(basic, 0, 0), TokenClass::Keyword);
    EXPECT_EQ(ClassAt(basic, 1, 0), TokenClass::Text);
    EXPECT_EQ(ClassAt(generated, 0, 8), TokenClass::Keyword);
    EXPECT_EQ(ClassAt(generated, 1, 8), TokenClass::Text);
  };
  expectUnchanged();
  EXPECT_EQ(ClassAt(generated, 0, 16), TokenClass::Text);
  RegisterAsmLanguage(model, generated);
  expectUnchanged();
  EXPECT_EQ(ClassAt(generated, 0, 16), TokenClass::WorkRegister);  // every allocated variable
  RegisterBasicLanguage(model, basic);
  expectUnchanged();
  ASSERT_NE(basic.EditorLanguage(), nullptr);
  // The BASIC list holds the name from its own Dim line and not the device's "counter".
  EXPECT_EQ(basic.EditorLanguage()->workWords, "x\n");
}

}  // namespace
}  // namespace veldrano::editors
