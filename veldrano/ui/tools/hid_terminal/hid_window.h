#pragma once
// HIDForm: the HID terminal, a fixed-size tool window that lists the HID
// devices, shows the identity and report lengths of the current one, logs its
// input reports and sends output reports typed as hexadecimal bytes.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "veldrano/base/message_box.h"
#include "veldrano/ui/tools/hid_terminal/hid_host.h"
#include "veldrano/ui/tools/hid_terminal/hid_terminal_text.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace veldrano {
struct ProjectModel;
}
namespace veldrano::editors {
class ToolWindowFrame;
}

namespace veldrano::tools {

// The buttons by their index.
enum class HidButton { Disconnect = 0, Connect = 1, Send = 2, Clear = 3 };
inline constexpr int kHidValueCount = 8;

class HidTerminalWindow : public QWidget, private HidNotifyHandlers {
  Q_OBJECT
 public:
  HidTerminalWindow(std::unique_ptr<HidBackend> backend, ProjectModel& model, MessageBox& messages,
                    QWidget* parent = nullptr);
  ~HidTerminalWindow() override;

  // Load, once the window has its host: connects and lists.
  void Load();
  // A work area lower than the window, `available` pixels high: the log
  // gives up lines (keeping a few) so that the window fits.
  void FitHeight(int available);

  void DisplayDevices();
  void ListBoxClick(int row);  // a click on the device list's entry `row`
  void ButtonClick(HidButton button);
  void WriteSomeData();

  editors::ToolWindowFrame* Frame() const { return frame_; }
  HidHost& Host() const { return *host_; }
  QPushButton* Button(HidButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
  QListWidget* DeviceList() const { return list_; }
  QLabel* ValueLabel(int index) const { return values_[static_cast<std::size_t>(index)]; }
  QLabel* SendResult() const { return sendResult_; }
  QLineEdit* ByteBox(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
  QRadioButton* ViewOption(HidLogView view) const { return views_[static_cast<std::size_t>(view)]; }
  QPlainTextEdit* Log() const { return log_; }
  HidHandle DeviceHandle() const { return deviceHandle_; }
  std::int32_t InputReportLength() const { return inputLength_; }
  std::int32_t OutputReportLength() const { return outputLength_; }
  const std::vector<std::uint8_t>& BufferIn() const { return bufferIn_; }
  const std::vector<std::uint8_t>& BufferOut() const { return bufferOut_; }
  bool Unloaded() const { return unloaded_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // HidNotifyHandlers
  void OnPlugged(HidHandle handle) override;
  void OnUnplugged(HidHandle handle) override;
  void OnChanged() override;
  void OnRead(HidHandle handle) override;

  void MakeCurrent(HidHandle handle);
  void ShowDeviceInfo();
  HidLogView View() const;
  // Appends a line to the log; false (and the log reads "Overflow") when it
  // cannot take it.
  bool AppendToLog(const std::string& line);

  ProjectModel& model_;
  MessageBox& messages_;
  HidHost* host_ = nullptr;
  editors::ToolWindowFrame* frame_ = nullptr;
  std::array<QPushButton*, 4> buttons_{};
  QListWidget* list_ = nullptr;
  std::array<QLabel*, kHidValueCount> names_{};
  std::array<QLabel*, kHidValueCount> values_{};
  QLabel* sendResult_ = nullptr;
  std::array<QLineEdit*, kByteBoxCount> boxes_{};
  std::array<QRadioButton*, 3> views_{};
  QPlainTextEdit* log_ = nullptr;

  HidHandle deviceHandle_ = 0;
  std::int32_t vendorId_ = 0;
  std::int32_t productId_ = 0;
  std::int32_t inputLength_ = 0;   // bytes of an input report
  std::int32_t outputLength_ = 0;  // bytes of an output report
  std::vector<std::uint8_t> bufferIn_;
  std::vector<std::uint8_t> bufferOut_;
  long heightTwips_;  // the window's height: its design height, or less to fit
  bool listsDevices_ = false;  // the list holds devices, not the placeholder
  bool unloaded_ = false;
};

using HidBackendFactory = std::function<std::unique_ptr<HidBackend>()>;

// The left panel's "HID Terminal" link: loads the area's terminal over a
// backend from `makeBackend` when it has none, shows it and brings it to the
// front.
HidTerminalWindow* ShowHidTerminal(QMdiArea& area, MessageBox& messages, ProjectModel& model,
                                   const HidBackendFactory& makeBackend);
// A compile's call: the open terminal disconnects (its Disconnect button).
void DisconnectHidTerminal(QMdiArea& area);

}  // namespace veldrano::tools
