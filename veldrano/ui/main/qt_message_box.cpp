/*
 * Shows a modal QMessageBox and translates the button that closed it into a MessageAnswer. A table
 * pairs each button set with Qt's standard buttons and their answers, and Show reads the matching
 * row twice: first to build the box, then to find the answer. The order within a row matters,
 * because its first key becomes the default button and its last key is the fallback answer, except
 * for Yes/No.
 */
#include "veldrano/ui/main/qt_message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <utility>
#include <vector>

#include "veldrano/ui/main/cp1252.h"

namespace veldrano::ui {

namespace {

struct ButtonSet {
  MessageButtons buttons;
  std::vector<std::pair<QMessageBox::StandardButton, MessageAnswer>> keys;
};

const std::array<ButtonSet, 6> kButtonSets = {{
    {MessageButtons::Ok, {{QMessageBox::Ok, MessageAnswer::Ok}}},
    {MessageButtons::OkCancel, {{QMessageBox::Ok, MessageAnswer::Ok}, {QMessageBox::Cancel, MessageAnswer::Cancel}}},
    {MessageButtons::AbortRetryIgnore,
     {{QMessageBox::Abort, MessageAnswer::Abort},
      {QMessageBox::Retry, MessageAnswer::Retry},
      {QMessageBox::Ignore, MessageAnswer::Ignore}}},
    {MessageButtons::YesNoCancel,
     {{QMessageBox::Yes, MessageAnswer::Yes},
      {QMessageBox::No, MessageAnswer::No},
      {QMessageBox::Cancel, MessageAnswer::Cancel}}},
    {MessageButtons::YesNo, {{QMessageBox::Yes, MessageAnswer::Yes}, {QMessageBox::No, MessageAnswer::No}}},
    {MessageButtons::RetryCancel,
     {{QMessageBox::Retry, MessageAnswer::Retry}, {QMessageBox::Cancel, MessageAnswer::Cancel}}},
}};

QMessageBox::Icon QtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtMessageBox::Show(const std::string& text, const std::string& title, MessageIcon icon,
                                 MessageButtons buttons) {
  QMessageBox box(QtIcon(icon), FromCp1252(title.empty() ? defaultTitle_ : title), FromCp1252(text),
                  QMessageBox::NoButton, parent_);
  // A `buttons` value without a row keeps this first row, so the box then shows a single OK.
  const ButtonSet* set = &kButtonSets[0];
  for (const ButtonSet& candidate : kButtonSets) {
    if (candidate.buttons == buttons) set = &candidate;
  }
  QMessageBox::StandardButtons standard;
  for (const auto& key : set->keys) standard |= key.first;
  box.setStandardButtons(standard);
  // The first key of the row answers the Enter key, for example Yes in a Yes/No box.
  box.setDefaultButton(set->keys.front().first);
  // Yes and No are choices: a Yes/No box closed without either (Escape, the
  // close box) answers Cancel, through a hidden Cancel that takes the close.
  if (buttons == MessageButtons::YesNo) {
    // This Cancel is not among the keys of the Yes/No row, so the loop after exec() finds no match
    // for it and the final return gives the answer.
    QAbstractButton* close = box.addButton(QMessageBox::Cancel);
    close->hide();
    box.setEscapeButton(close);
  }
  box.exec();
  // Pointers are compared, so `box` must still exist here: it owns the buttons.
  for (const auto& key : set->keys) {
    if (box.clickedButton() == box.button(key.first)) return key.second;
  }
  // Closed without a button of the set: Cancel, or the last button of a set without one.
  return buttons == MessageButtons::YesNo ? MessageAnswer::Cancel : set->keys.back().second;
}

}  // namespace veldrano::ui
