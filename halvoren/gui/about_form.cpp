/*
 * Builds a dialog of fixed size wholly in its constructor: a sunken panel with the logo, program
 * name and version, then two framed blocks of centred lines and an OK button. LineBox makes both
 * blocks, and one vertical layout stacks the parts from top to bottom. Nothing here changes the
 * widgets afterwards; the button closes the dialog through accept.
 */
#include "about_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "halvoren/run/assembler_state.h"
#include "logo_picture.h"
#include "product_texts.h"

namespace halvoren::gui {
namespace {

constexpr int kClientWidth = 373;
constexpr int kClientHeight = 281;

// The maker's lines and the notices, centred in their frames.
constexpr const char* kMakerLines[] = {kCompanyName, "Development tools for the", "QOR microcontroller family"};
constexpr const char* kNoticeLines[] = {"Copyright (C) The Veldrano Developers. All rights reserved.",
                                        "Parts of this program were contributed by its users."};

// The box belongs to parent and the labels to the box, so Qt deletes them along with the dialog.
// The texts are read as Latin-1, one byte to a character.
QFrame* LineBox(std::initializer_list<const char*> lines, bool bold, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setFrameStyle(QFrame::Box | QFrame::Sunken);
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(2);
  for (const char* line : lines) {
    auto* label = new QLabel(QString::fromLatin1(line), box);
    label->setAlignment(Qt::AlignCenter);
    if (bold) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    layout->addWidget(label);
  }
  return box;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("FormAbout");
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The size does not follow the contents, so longer or added lines must still fit into 373 by 281
  // pixels.
  setFixedSize(kClientWidth, kClientHeight);

  auto* page = new QVBoxLayout(this);
  auto* top = new QFrame(this);
  top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* topLayout = new QHBoxLayout(top);
  auto* icon = new LogoPicture(48, top);
  icon->setObjectName("ProgramIcon");
  topLayout->addWidget(icon);
  auto* names = new QVBoxLayout;
  ProductName = new QLabel(QString::fromLatin1(kProductName) + " for Windows 9x", top);
  Version = new QLabel("Version " + QString::fromLatin1(VersionText().c_str()), top);
  for (QLabel* label : {ProductName, Version}) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    names->addWidget(label);
  }
  topLayout->addLayout(names, 1);
  page->addWidget(top);

  // An initializer_list cannot be made from an array, so the lines are named one by one; a line
  // added to kMakerLines appears only when it is named here too.
  page->addWidget(LineBox({kMakerLines[0], kMakerLines[1], kMakerLines[2]}, true, this));
  page->addStretch(1);
  page->addWidget(LineBox({kNoticeLines[0], kNoticeLines[1]}, false, this));

  OKButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", this);
  OKButton->setDefault(true);
  page->addWidget(OKButton, 0, Qt::AlignHCenter);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  OKButton->setFocus();
}

}  // namespace halvoren::gui
