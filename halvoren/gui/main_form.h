#pragma once
// The assembler's dialog: source file and options, kept in the settings
// file, turned into a command line when Assemble is pressed.
#include <filesystem>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "dialog_settings.h"
#include "halvoren/run/message_boxes.h"
#include "radio_group.h"

namespace halvoren::gui {

class TFormMain : public QDialog {
  Q_OBJECT

 public:
  explicit TFormMain(MessageBoxes& boxes, QWidget* parent = nullptr);

  // Dialog mode: the caption and the processor list.
  void FormCreate();
  void LoadSettings(const std::filesystem::path& file);
  bool SaveSettings(const std::filesystem::path& file) const;
  DialogSettings Settings() const;
  void ApplySettings(const DialogSettings& settings);
  std::string BuildCommandLine() const;

  void AssembleClick();
  void BrowseClick();
  void ExitClick();
  void HelpClick();
  void ProcessorExit();
  void ObjectFileClick();

  QLineEdit* SourceFile;
  QPushButton* Browse;
  RadioGroup* DefaultRadix;
  RadioGroup* WarningLevel;
  RadioGroup* HexOutput;
  QCheckBox* ErrorFile;
  QCheckBox* ListFile;
  QCheckBox* CrossReferenceFile;
  QCheckBox* ObjectFile;
  QCheckBox* CaseSensitive;
  RadioGroup* MacroExpansion;
  QComboBox* Processor;
  QSpinBox* TabSize;
  QCheckBox* EnhancedMode;
  QLineEdit* ExtraOptions;
  QPushButton* Exit;
  QPushButton* Assemble;
  QCheckBox* SaveSettingsCheck;  // "Save Settings on Exit"
  QPushButton* Help;
  QLabel* HelpMessage;

 signals:
  // Assemble with a source file: the run's command line and source name
  // (local 8-bit bytes).
  void assembleRequested(const std::string& commandLine, const std::string& sourceName);
  void exitRequested();
  void helpRequested();

 protected:
  // Escape and the close box end the program as Exit does.
  void reject() override;
  // Each time the window shows, once framed, its frame is kept on screen.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  MessageBoxes& boxes_;
};

}  // namespace halvoren::gui
