/*
 * Collects the file and line of symbol references in pass 2, then prints them as a paged table.
 * Reference finds or opens the name's list through a hash index and lets IsNew drop repeats.
 * WriteFile goes through the sorted symbols, and WriteEntry prints one symbol with its references
 * grouped by file. The writing methods share the stream, the page number and the line count;
 * EndLine advances the count and lets PageCheck start a new page.
 */
#include "halvoren/output/cross_reference.h"

#include <algorithm>

#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/output/temporaries.h"
#include "halvoren/run/assembler_state.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_errors.h"
#include "halvoren/source/source_files.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// The name, type letter and gaps take 38 characters (33 + 1 + 1 + 3); a file name padded to 33
// then brings the line to 71.
constexpr std::int32_t kFirstReferenceColumn = 39;
constexpr std::int32_t kReferenceColumn = 71;

std::string PaddedTo(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return UpperCase(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

char CrossReferenceTypeLetter(int type) {
  switch (type) {
    case sym::kLabel: return 'A';
    case sym::kConstant: return 'C';
    case sym::kDefineWithParams: case sym::kMacro: case sym::kDefine: return 'M';
    case sym::kLocal: return 'L';
    case sym::kAbsent: return 'U';
    case sym::kVariable: return 'V';
    case sym::kExternal: return 'E';
    case sym::kGlobal: return 'G';
    case sym::kSection: return 'S';
    default: return 'X';
  }
}

CrossReference::CrossReference(AssemblerState& state, SymbolTable& symbols, SourceFileList& files, Diagnostics& diag,
                               MessageBoxes& boxes, ListingFile& listing)
    : state_(state), symbols_(symbols), files_(files), diag_(diag), boxes_(boxes), listing_(listing) {}

void CrossReference::Reference(std::string_view rawName, ReferenceKind kind) {
  const AssemblerState& s = state_;
  if (s.PassOne || s.XrefFileName.empty()) return;
  // Names that agree in their first kNameLimit characters share one list.
  const std::string_view name = rawName.substr(0, std::min(rawName.size(), kNameLimit));
  if (!symbols_.FindSymbolExact(name)) return;
  const std::uint32_t hash = NameIndex::Hash(name);
  std::int32_t list = FindList(name, hash);
  if (list < 0) {
    list = static_cast<std::int32_t>(lists_.size());
    lists_.push_back(List{std::string(name), {}, false});
    listIndex_.Insert(hash, static_cast<std::uint32_t>(list));
  }
  const SymbolReference r{static_cast<std::uint8_t>(s.CurrentFileNumber & 0xFF),
                          kind == ReferenceKind::Definition ? '*' : '.',
                          static_cast<std::uint16_t>(s.ListingLineNumber & 0xFFFF)};
  if (IsNew(static_cast<std::uint32_t>(list), r)) lists_[list].refs.push_back(r);
}

std::int32_t CrossReference::FindList(std::string_view name, std::uint32_t hash) const {
  // The index holds only list numbers and compares names through lists_, so a list must keep its
  // number for good.
  return listIndex_.Find(name, hash, [this](std::uint32_t i) { return std::string_view(lists_[i].name); });
}

std::uint64_t CrossReference::SeenKey(std::uint32_t list, const SymbolReference& r) {
  return (std::uint64_t{list} << 24) | (std::uint64_t{r.fileNumber} << 16) | r.lineNumber;
}

bool CrossReference::IsNew(std::uint32_t list, const SymbolReference& r) {
  List& l = lists_[list];
  if (!l.inSeen) {
    if (l.refs.empty() || SeenKey(list, r) > SeenKey(list, l.refs.back())) return true;
    if (SeenKey(list, r) == SeenKey(list, l.refs.back())) return false;
    for (const SymbolReference& old : l.refs) seen_.Insert(SeenKey(list, old));
    l.inSeen = true;
  }
  return seen_.Insert(SeenKey(list, r));
}

const std::vector<SymbolReference>* CrossReference::References(std::string_view name) const {
  const std::int32_t list = FindList(name, NameIndex::Hash(name));
  return list < 0 ? nullptr : &lists_[list].refs;
}

void CrossReference::Write(std::string_view text) {
  if (text.empty()) return;  // an empty view may hold no buffer at all
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) throw IoError(101);
}

// `needed` is the number of lines that must still fit; 0 forces a new page. With a page length of
// 60 and 47 lines used, 13 remain, so a request for 14 starts a page. Page length 0 means that
// only a forced call writes a header.
void CrossReference::PageCheck(std::int32_t needed) {
  const std::int32_t pageLength = listing_.pageLength;
  if (needed > 0 && (pageLength == 0 || pageLength - lines_ >= needed)) return;
  ++page_;
  if (page_ >= 2) Write("\f");
  Write(listing_.PageHeaderLine(page_) + "\r\n");
  Write("\r\n");
  Write(std::string(26, ' ') + "Zelko Cross Reference File\r\n");
  Write("\r\n");
  Write("LABEL" + std::string(27, ' ') + " TYPE FILE NAME" + std::string(18, ' ') + "SOURCE FILE REFERENCES\r\n");
  Write("-----" + std::string(27, ' ') + " ---- ---------" + std::string(18, ' ') + std::string(22, '-') + "\r\n");
  Write("\r\n");
  // Counts the seven line ends written above, so the header uses up part of the page.
  lines_ = 7;
}

void CrossReference::EndLine() {
  Write("\r\n");
  ++lines_;
  // Checked after the line is finished, so a new page's header comes before the indent of a
  // continuation line.
  PageCheck(1);
}

void CrossReference::WriteEntry(std::string_view name, const SymbolNode& node) {
  std::int32_t column = kFirstReferenceColumn;
  Write(PaddedTo(std::string(name), 33) + " " + CrossReferenceTypeLetter(node.type) + "   ");
  if (const std::vector<SymbolReference>* refs = References(name)) {
    int highest = 0;
    for (const SymbolReference& r : *refs) highest = std::max<int>(highest, r.fileNumber);
    // One pass over the references for each file number groups them by rising file, while lines
    // within a file keep the order in which they were collected.
    for (int file = 0; file <= highest; ++file) {
      bool first = true;
      for (const SymbolReference& r : *refs) {
        if (r.fileNumber != file) continue;
        std::string text = std::to_string(r.lineNumber) + r.mark;
        if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
        if (first) {
          // The column still has its starting value only before the first file name, which
          // therefore shares the symbol's line; later files begin on a new one.
          if (column > kFirstReferenceColumn) {
            EndLine();
            Write(std::string(38, ' '));
          }
          std::string fileName = UpperCase(BaseName(files_.FileName(file)));
          Write(fileName.size() < 33 ? PaddedTo(fileName, 33) : fileName + " ");
          column = kReferenceColumn;
          first = false;
        }
        // At width 80 the limit is 74, so one reference at column 71 fits and the next, at 77,
        // goes to a new line.
        if (column > width_ - 6) {
          EndLine();
          Write(std::string(kReferenceColumn, ' '));
          column = kReferenceColumn;
        }
        Write(text);
        column += 6;
      }
    }
  }
  EndLine();
}

void CrossReference::WriteFile() { WriteFile(state_.XrefFileName); }

// The name in the state decides whether a file is wanted and appears in the messages; `file` is
// the path that is opened.
void CrossReference::WriteFile(const std::string& file) {
  const std::string& name = state_.XrefFileName;
  if (name.empty()) return;
  file_ = file.empty() ? nullptr : OpenTemporaryFile(file, "wb");
  if (!file_) {
    const std::string detail = "cross reference file \"" + name + "\"";
    diag_.Report(105, detail);
    boxes_.ShowErrorBox("Couldn't open " + detail + ".");
    state_.FatalStop = true;
    return;
  }
  // Closes the stream when a Write below throws, and clears file_ through the reference.
  struct Closer {
    std::FILE*& f;
    ~Closer() {
      if (f) std::fclose(f);
      f = nullptr;
    }
  } closer{file_};
  page_ = 0;
  lines_ = 0;
  width_ = std::max<std::int32_t>(listing_.pageWidth, 80);
  PageCheck(0);
  for (const auto& [symbol, node] : symbols_.Sorted()) WriteEntry(symbol, node);
  // Keeps the legend on one page: its two blank lines and ten rows take 12 lines, and 14 are asked
  // for.
  PageCheck(14);
  Write("\r\n\r\n");
  for (const char* line : {"LABEL TYPES", "-----------", "A  Address ", "C  Constant", "E  External", "M  Macro   ",
                           "S  Segment ", "U  Unknown ", "V  Variable", "X  Other   "}) {
    Write(line);
    Write("\r\n");
  }
  // Emptying file_ keeps `closer` from closing the stream a second time, and closing it here lets
  // a failed flush be reported.
  std::FILE* f = file_;
  file_ = nullptr;
  // A failed write may show only in the stream's error flag.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) throw IoError(101);
}

}  // namespace halvoren
