#pragma once
// The cross-reference file (.XRF): the references each symbol collects in
// pass 2 (defining and using lines) and the paged file that lists them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/output_streamer.h"

namespace halvoren {

struct AssemblerState;
class SymbolTable;
class SourceFileList;
class Diagnostics;
class MessageBoxes;
class ListingFile;

struct SymbolReference {
  int fileNumber = 0;
  char mark = '.';  // '*' definition, '.' use
  std::int32_t lineNumber = 0;
};

// Letter of a symbol type in the cross-reference file.
char CrossReferenceTypeLetter(int type);

class CrossReference : public OutputStreamer {
 public:
  CrossReference(AssemblerState& state, SymbolTable& symbols, SourceFileList& files, Diagnostics& diag,
                 MessageBoxes& boxes, ListingFile& listing);

  // Only in pass 2 and with a file name set.
  void Reference(std::string_view name, ReferenceKind kind) override;
  const std::vector<SymbolReference>* References(std::string_view name) const;

  // Writes the file when a name is set; on failure reports Error[105], shows
  // the box and sets FatalStop.
  void WriteFile();

 private:
  struct Entry {
    std::vector<SymbolReference> refs;
    std::unordered_set<std::uint64_t> seen;
  };
  void PageCheck(std::int32_t needed);
  void EndLine();
  void Write(std::string_view text);
  void WriteEntry(std::string_view name, const SymbolNode& node);

  AssemblerState& state_;
  SymbolTable& symbols_;
  SourceFileList& files_;
  Diagnostics& diag_;
  MessageBoxes& boxes_;
  ListingFile& listing_;
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> refs_;
  std::FILE* file_ = nullptr;
  std::int32_t page_ = 0;
  std::int32_t lines_ = 0;
  std::int32_t width_ = 80;
};

}  // namespace halvoren
