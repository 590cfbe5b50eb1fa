#pragma once
// LanguageLexer: colours a code editor's text by one language definition.
// Each editor owns its own, so a new definition for one editor leaves the
// other's colouring as it was. Style numbers are the token classes.
#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/editors/language_definition.h"
#include "veldrano/editors/language_scanner.h"

namespace veldrano::editors {

// How one style is drawn.
struct StyleLook {
  QColor fore;
  QColor back;
  QFont font;
};

class LanguageLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  explicit LanguageLexer(QObject* parent = nullptr);

  // Takes a copy of the definition; the text is coloured anew.
  void SetDefinition(const LanguageDefinition& definition);
  const LanguageDefinition& Definition() const { return definition_; }

  // Where the looks of the styles come from. The control sets the styles
  // again by itself (a lexer taken, the enabled state changed) from what the
  // lexer answers: the editor's colours and fonts are that answer.
  void SetLookSource(std::function<StyleLook(int style)> source) { looks_ = std::move(source); }
  QColor color(int style) const override;
  QColor paper(int style) const override;
  QFont font(int style) const override;

  const char* language() const override { return name_.c_str(); }
  QString description(int style) const override;
  void styleText(int start, int end) override;

 private:
  LanguageDefinition definition_;
  LanguageScanner scanner_;
  std::string name_;
  std::vector<StyledRun> runs_;
  std::function<StyleLook(int)> looks_;
};

}  // namespace veldrano::editors
