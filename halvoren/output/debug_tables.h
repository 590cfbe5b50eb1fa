#pragma once
// The symbolic-debug file's line table, file-name table and debug-message
// table. Line records and messages are gathered in pass 2 in temporary files
// of a private folder and appended as 512-byte blocks in the closing pass.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "halvoren/output/cod_block_file.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/output/temporaries.h"

namespace halvoren {

struct AssemblerState;
class ProgramImage;
class SourceFileList;
class Diagnostics;
class MessageBoxes;

class DebugTables : public OutputStreamer {
 public:
  DebugTables(AssemblerState& state, ProgramImage& image, SourceFileList& files, Diagnostics& diag,
              MessageBoxes& boxes);
  ~DebugTables() override;
  DebugTables(const DebugTables&) = delete;
  DebugTables& operator=(const DebugTables&) = delete;

  // Pass 2 start: a new line-record spool.
  void PassStarted(bool passOne) override;
  // One record from the current file, line kind, line number and address.
  void AddLineRecord();
  // Records of a page header: one (kind 255) on the first page, six (kind 2) later.
  void AddPageHeaderRecords(bool firstPage);
  void DebugMessage(char type, const std::string& text) override;

  // Closing steps on the first directory, in this order.
  void SetSourceName(const std::string& path);
  void SetExtendedFlag();
  void WriteDebugMessages();
  void WriteFileNameTable();
  void WriteLineTable();

  // Removes the temporary files (every way out).
  void Discard();

 private:
  void AppendSpoolBlock(std::FILE*& spool, const CodBlock& block);
  void CopySpool(std::FILE*& spool, std::size_t firstField, std::size_t lastField);

  AssemblerState& state_;
  ProgramImage& image_;
  SourceFileList& files_;
  Diagnostics& diag_;
  MessageBoxes& boxes_;
  TemporaryFolder folder_;  // the spools
  std::FILE* lines_ = nullptr;
  std::FILE* messages_ = nullptr;
  CodBlock lineBlock_{};
  std::size_t lineRecords_ = 0;
  CodBlock messageBlock_{};
  std::size_t messageBytes_ = 0;
  bool messagesStarted_ = false;
};

}  // namespace halvoren
