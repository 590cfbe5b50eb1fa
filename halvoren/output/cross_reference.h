#pragma once
// The cross-reference file (.XRF): the references each symbol collects in
// pass 2 (defining and using lines) and the paged file that lists them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/eval/name_index.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/key_set.h"
#include "halvoren/output/output_streamer.h"

namespace halvoren {

struct AssemblerState;
class SymbolTable;
class SourceFileList;
class Diagnostics;
class MessageBoxes;
class ListingFile;

// Four bytes: a large program collects millions of these.
struct SymbolReference {
  std::uint8_t fileNumber = 0;
  char mark = '.';  // '*' definition, '.' use
  std::uint16_t lineNumber = 0;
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
  // Writes the file named by the /x option into `file` (empty: it cannot be created).
  void WriteFile(const std::string& file);

 private:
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
  // A file and line counts once for a name. While a name's references come
  // in rising order, its last one tells whether a new one is there already;
  // after the first that comes back, all of the name's go to `seen_`.
  struct List {
    std::string name;
    std::vector<SymbolReference> refs;
    bool inSeen = false;
  };
  // Number of the name's list, or -1.
  std::int32_t FindList(std::string_view name, std::uint32_t hash) const;
  static std::uint64_t SeenKey(std::uint32_t list, const SymbolReference& r);
  bool IsNew(std::uint32_t list, const SymbolReference& r);

  std::vector<List> lists_;
  NameIndex listIndex_;
  KeySet seen_;
  std::FILE* file_ = nullptr;
  std::int32_t page_ = 0;
  std::int32_t lines_ = 0;
  std::int32_t width_ = 80;
};

}  // namespace halvoren
