#pragma once
// The listing file (.LST): paged source lines with their location and object
// code, diagnostics in place, the memory usage map and the closing counts.
// Written in the second pass only; Veldrano reads the closing lines back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "halvoren/output/output_budget.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/run/run_clock.h"

namespace halvoren {

class SourceFileList;
class Diagnostics;
class MessageBoxes;
class ProgramImage;
class MemoryMaps;
class DebugTables;
class SymbolListing;
struct AssemblerState;

// Appends the location text of the current location counter: 4 hex digits of the
// word address and 3 blanks (word-addressed cores), 6 hex digits and a blank
// (QOR18), or 4 hex digits of the low 16 bits and a blank (no core, byte cores).
void AppendLocationText(std::string& text, const AssemblerState& state);

class ListingFile : public OutputStreamer {
 public:
  // The text written is charged to `budget`; what it refuses is left out.
  ListingFile(AssemblerState& state, SourceFileList& files, Diagnostics& diag, MessageBoxes& boxes, ProgramImage& image,
              const MemoryMaps& maps, DebugTables& debugTables, SymbolListing& symbolListing, const RunTime& runTime,
              OutputBudget& budget);
  ~ListingFile() override;
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  // Creates the file; "CON"/"CON:" open nothing. On failure reports Error[105],
  // shows the box and sets FatalStop.
  bool Open(const std::string& name) { return Open(name, name); }
  // Writes the listing named `name` into `file` (empty: it cannot be created).
  bool Open(const std::string& name, const std::string& file);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Pass start, before anything is read: the cursor at its start, the
  // listing active when a file is wanted and named.
  void StartCursor();
  // Pass start: resets the per-pass settings; pass 2 begins the first page.
  void PassStarted(bool passOne) override;
  // A source line with its location field and line number (or macro mark).
  void SourceLine(const std::string& text) override;
  // A WHILE body line that never ran: its own number, no field.
  void SkippedLine(const std::string& line, int lineNumber) override;
  void DiagnosticLine(const std::string& line) override { ListLine(line); }
  // Begins a page when `linesNeeded` do not fit (0: always); true when it did.
  bool NewPage(std::int32_t linesNeeded);
  void ListLine(std::string_view text);
  void ListBlankLine() { ListLine({}); }
  void SetLocationText();
  void SetHeadings(std::string heading1, std::string heading2);
  void WriteListingRaw(std::string_view text);
  // Writes up to `count` blank lines, never past the end of the page.
  void Space(std::int32_t count);
  void WriteMemoryMap();
  void WriteSummary();
  // The closing pass's lists (memory map unless in object mode, summary).
  void WriteClosingLists();

  // Settings of LIST and the listing directives.
  int pageLength = 59;  // one byte; 0 = no paging
  std::int32_t pageWidth = 132;  // 0 = no limit
  bool wrapLongLines = true;
  bool showMemoryMap = true;    // run-long
  bool showSymbolTable = true;  // run-long
  std::string title, subtitle;
  std::string heading1 = "LOC  OBJECT CODE     LINE SOURCE TEXT";
  std::string heading2 = "  VALUE";
  RunTime stamp;  // date and time of the page header

  // First line of a page header with the given page number.
  std::string PageHeaderLine(std::int32_t pageNumber) const;

  std::int32_t LinesOnPage() const { return linesOnPage_; }
  std::int32_t PageNumber() const { return pageNumber_; }

 private:
  bool Writable() const;
  void WritePhysical(std::string_view text);
  // Text goes to a buffer that reaches the file in large blocks, at the
  // latest where the file is flushed (each page, raw text, closing).
  void WriteText(std::string_view text);
  bool WritePending();
  void Flush();
  // Page header of the current page; its start is made once a pass.
  std::string HeaderLine();
  // The header line up to its page number, the same on every page of a pass.
  std::string PageHeaderStart() const;

  AssemblerState& state_;
  SourceFileList& files_;
  Diagnostics& diag_;
  MessageBoxes& boxes_;
  ProgramImage& image_;
  const MemoryMaps& maps_;
  DebugTables& debugTables_;
  SymbolListing& symbolListing_;
  OutputBudget& budget_;
  std::FILE* file_ = nullptr;
  std::string pending_;  // written text not yet in the file
  std::string line_;     // the source line being formatted
  std::string headerStart_;  // PageHeaderStart() of the pass
  std::string name_;
  std::int32_t linesOnPage_ = 0;
  std::int32_t pageNumber_ = 0;
};

}  // namespace halvoren
