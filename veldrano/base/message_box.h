#pragma once
// A modal message box: text, title, icon and buttons in, the pressed button
// out. A Yes/No box closed without a button answers Cancel.
#include <deque>
#include <string>
#include <vector>

namespace veldrano {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons) = 0;
  MessageAnswer Show(const std::string& text) { return Show(text, "", MessageIcon::None, MessageButtons::Ok); }
};

// Records every box and answers from a script (then with the first button).
class MemoryMessageBox final : public MessageBox {
 public:
  struct Shown {
    std::string text, title;
    MessageIcon icon;
    MessageButtons buttons;
  };
  using MessageBox::Show;
  MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                     MessageButtons buttons) override {
    shown.push_back({text, title, icon, buttons});
    if (!answers.empty()) {
      MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    switch (buttons) {
      case MessageButtons::Ok:
      case MessageButtons::OkCancel: return MessageAnswer::Ok;
      case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
      case MessageButtons::YesNoCancel:
      case MessageButtons::YesNo: return MessageAnswer::Yes;
      case MessageButtons::RetryCancel: return MessageAnswer::Retry;
    }
    return MessageAnswer::Ok;
  }

  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;
};

}  // namespace veldrano
