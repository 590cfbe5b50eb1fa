#pragma once
// The keypad set-up window, docked under the peripheral sheet. Toggles
// for the eight keypad lines, a pin choice per line, and the 16 key buttons
// (plus "?", the code returned without a key) that take their code from a
// typed character. Every edit goes straight into the project's records.
#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "veldrano/ui/setup/keypad_setup.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::setup {

inline constexpr int kKeypadWindow = 5;  // window number of the keypad window

struct KeypadWindowServices {
  MessageBox* messages = nullptr;  // required
  // The peripheral sheet's back colour; the window keeps its own grey when
  // this is empty or gives no valid colour (no sheet loaded).
  std::function<QColor()> sheetColour;
  // KeypadFocusKey: the key that last had the focus, kept for the program's life.
  std::string* focusKey = nullptr;  // required
};

// The area that holds the controls and draws the keypad's wires.
class KeypadFrame : public QWidget {
  Q_OBJECT
 public:
  explicit KeypadFrame(QWidget* parent) : QWidget(parent) {}
  // The border colour of each wire.
  std::array<QColor, 14> wireColours{};

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class KeypadWindow : public QWidget {
  Q_OBJECT
 public:
  KeypadWindow(ProjectModel& model, KeypadWindowServices services, QWidget* parent = nullptr);

  // Load, once the window has its host.
  void Load();
  void FillWindow();
  void Activate();
  bool Unloaded() const { return unloaded_; }
  bool WindowFilledFlag() const { return filledFlag_; }

  KeypadFrame* keypadArea = nullptr;
  std::array<QPushButton*, kKeypadLines> lineToggles{};
  std::array<QComboBox*, kKeypadLines> linePins{};            // pins of lines 0..7
  std::array<QPushButton*, kKeypadKeys + 1> keyButtons{};     // keys, then "?"
  QLabel* asciiHint = nullptr;
  std::array<QLabel*, 2> directionLabels{};                   // "OUTPUT", "INPUT"

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LineClicked(int line);
  void EnableKeys();
  void KeyFocused(int key);
  void KeyTyped(int key, const QString& text);
  KeypadLines Lines() const;

  ProjectModel& model_;
  KeypadWindowServices services_;
  bool filledFlag_ = false;
  bool unloaded_ = false;
};

}  // namespace veldrano::setup
