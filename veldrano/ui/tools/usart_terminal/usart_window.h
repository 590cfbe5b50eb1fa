#pragma once
// The USART terminal, a sizable tool window that opens one of four
// serial "Com" comSlots, shows what arrives as text or as hexadecimal bytes, and
// sends typed text (with backslash escapes) or hexadecimal pairs.
#include <QWidget>
#include <array>
#include <string>

#include "veldrano/base/message_box.h"
#include "veldrano/ui/tools/usart_terminal/port_slots.h"
#include "veldrano/ui/tools/usart_terminal/serial_settings.h"
#include "veldrano/ui/tools/usart_terminal/terminal_text.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::tools {

class SerialPort;

class UsartTerminalWindow : public QWidget {
  Q_OBJECT
 public:
  UsartTerminalWindow(const ComSlots& comSlots, MessageBox& messages, QWidget* parent = nullptr);
  ~UsartTerminalWindow() override;

  // Load, once the window has its host: false when no slot could be
  // opened (the window has then closed itself).
  bool Load();

  editors::ToolWindowFrame* Frame() const { return frame_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  QAction* ComItem(int number) const { return comItems_[static_cast<std::size_t>(number - 1)]; }
  QAction* SpeedItem(int index) const { return speedItems_[static_cast<std::size_t>(index)]; }
  QAction* DataBitsItem(int bits) const {
    return dataBitsItems_[static_cast<std::size_t>(bits - kFirstDataBitsIndex)];
  }
  QAction* ParityItem(int index) const { return parityItems_[static_cast<std::size_t>(index)]; }
  QAction* StopBitsItem(int index) const { return stopItems_[static_cast<std::size_t>(index)]; }
  QAction* ViewItem(int index) const { return viewItems_[static_cast<std::size_t>(index)]; }
  QAction* ConnectItem() const { return connectItem_; }
  QPlainTextEdit* SendBox() const { return sendBox_; }        // txtTextOut
  QPlainTextEdit* ReceiveBox() const { return receiveBox_; }  // txtResponse
  QPushButton* SendButton() const { return sendButton_; }     // btnSend(1)
  QPushButton* ClearButton(int index) const { return index == 1 ? clearSend_ : clearReceive_; }  // btnClear
  QString StatusPanel(int panel) const;                                                            // from 1
  SerialPort& Port() const { return *port_; }
  TerminalView View() const { return view_; }                                                      // asciiView
  const std::string& ReceivedText() const { return history_.Text(); }                              // receivedText
  const std::string& SendBuffer() const { return sendBuffer_; }                                    // sendBuffer
  bool Unloaded() const { return unloaded_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <std::size_t N>
  std::array<QAction*, N> AddSettingsMenu(QMenu* menu, const std::array<SettingsItem, N>& items);
  template <std::size_t N>
  void ChooseSetting(const std::array<QAction*, N>& actions, const std::array<SettingsItem, N>& items,
                     std::size_t chosen);
  bool ProbeComPorts();
  void UpdateStatus();
  void ChoosePort(int number);
  void Connect();
  void SetPort(const std::string& fragment);
  void ChooseView(int index);
  void PrepareSendBuffer();
  void Send();
  void Clear(int index);
  void Receive();
  void ShowTrap(const SerialFailure& failure, const char* operation);
  void ShowNotAvailable(int number, const SerialFailure& failure);
  void ShowAtEnd(QPlainTextEdit* box, const std::string& bytes);

  MessageBox& messages_;
  SerialPort* port_ = nullptr;
  editors::ToolWindowFrame* frame_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::array<QAction*, kComSlotCount> comItems_{};
  std::array<QAction*, 13> speedItems_{};
  std::array<QAction*, 5> dataBitsItems_{};
  std::array<QAction*, 5> parityItems_{};
  std::array<QAction*, 3> stopItems_{};
  std::array<QAction*, 2> viewItems_{};
  QAction* connectItem_ = nullptr;
  QPlainTextEdit* sendBox_ = nullptr;
  QPlainTextEdit* receiveBox_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QPushButton* clearSend_ = nullptr;
  QPushButton* clearReceive_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::array<QLabel*, 4> panels_{};

  TerminalView view_ = TerminalView::Ascii;
  ReceiveHistory history_;
  std::string sendBuffer_;
  bool unloaded_ = false;
};

// The left panel's "RS232 Terminal" link: loads the area's terminal when it
// has none, shows it and brings it to the front; null when it could not load.
UsartTerminalWindow* ShowUsartTerminal(QMdiArea& area, MessageBox& messages, const ComSlots& comSlots);
// The same over this machine's slots (MachineComSlots).
UsartTerminalWindow* ShowUsartTerminal(QMdiArea& area, MessageBox& messages, const std::string& appTitle);

}  // namespace veldrano::tools
