/*
 * Turns source lines, diagnostics and closing tables into a paged listing, in the second pass
 * only. Formatted text passes through wrapping, then the page check and its debug record, then the
 * budget, and waits in a buffer that is written in large blocks. The shared assembler state
 * supplies the location, field, line number and line kind. StartCursor has to run before
 * PassStarted, because the first page is begun only while the listing is active.
 */
#include "halvoren/output/listing_file.h"

#include <charconv>

#include "halvoren/diag/diagnostics.h"
#include "halvoren/output/debug_tables.h"
#include "halvoren/output/hex_format.h"
#include "halvoren/output/line_kind.h"
#include "halvoren/output/memory_maps.h"
#include "halvoren/output/program_image.h"
#include "halvoren/output/symbol_listing.h"
#include "halvoren/output/temporaries.h"
#include "halvoren/run/assembler_state.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_errors.h"
#include "halvoren/source/source_files.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

// Seven columns of location and three five-column words make 22; longer object code moves to
// continuation lines.
constexpr std::size_t kFieldWidth = 22;
// The 22 field columns, five digits and a blank put source text at column 28, so wrapped text
// lines up below it.
constexpr std::size_t kContinuationIndent = 28;
constexpr std::size_t kPendingLimit = 64 * 1024;

std::string RightAligned(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// Each format keeps its trailing blanks, so object code starts at a fixed column for a given
// address unit. With unit 1, byte counter 0x000A gives "0005" and three blanks.
void AppendLocationText(std::string& text, const AssemblerState& state) {
  // Marks where the new text starts, so that blanking an address past the core's end leaves the
  // caller's earlier text alone.
  const std::size_t start = text.size();
  switch (state.AddressUnit) {
    case 1:
      AppendHex(text, (state.LocationCounter >> 1) & 0xFFFF, 4);
      text += "   ";
      break;
    case 2:
      AppendHex(text, state.LocationCounter & 0xFFFFFF, 6);
      text += ' ';
      break;
    default:
      AppendHex(text, state.LocationCounter & 0xFFFF, 4);
      text += ' ';
  }
  // Past the core's last address nothing is placed, and no address is shown.
  if (state.LocationCounter >= ProgramAddressEnd(state.CoreCode))
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), ' ');
}

// Apart from the stamp, the collaborators are held by reference and must outlive this object,
// whose destructor may still write.
ListingFile::ListingFile(AssemblerState& state, SourceFileList& files, Diagnostics& diag, MessageBoxes& boxes,
                         ProgramImage& image, const MemoryMaps& maps, DebugTables& debugTables,
                         SymbolListing& symbolListing, const RunTime& runTime, OutputBudget& budget)
    : stamp(runTime),
      state_(state),
      files_(files),
      diag_(diag),
      boxes_(boxes),
      image_(image),
      maps_(maps),
      debugTables_(debugTables),
      symbolListing_(symbolListing),
      budget_(budget) {}

// Writes what is still pending but drops a failure, since a destructor must not throw; call Close
// to learn of one.
ListingFile::~ListingFile() {
  if (!file_) return;
  WritePending();
  std::fclose(file_);
}

// An empty or console name succeeds with no file open, and later text is then dropped because
// Writable stays false. Closing the previous file first can itself throw IoError.
bool ListingFile::Open(const std::string& name, const std::string& file) {
  Close();
  name_ = name;
  if (name.empty() || IsConsoleName(name)) return true;
  file_ = file.empty() ? nullptr : OpenTemporaryFile(file, "wb");
  if (file_) {
    // Text reaches the file in large blocks already.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
  }
  const std::string quoted = "\"" + name + "\"";
  // Reported before the first pass, so it would otherwise be muted.
  const bool passOne = state_.PassOne;
  state_.PassOne = false;
  diag_.Report(105, "listing file " + quoted);
  state_.PassOne = passOne;
  boxes_.ShowErrorBox("Couldn't open list file " + quoted + ".");
  state_.FatalStop = true;
  return false;
}

void ListingFile::Close() {
  if (!file_) return;
  // A failed write may show only in the stream's error flag.
  bool failed = !WritePending();
  // The stream calls stand left of the ||, so an earlier failure cannot short-circuit them and
  // fclose runs in every case.
  failed = std::ferror(file_) != 0 || failed;
  failed = std::fclose(file_) != 0 || failed;
  // Cleared before the throw, so the destructor does not close the stream a second time.
  file_ = nullptr;
  if (failed) throw IoError(101);
}

// Assigning through the base reference resets only the cursor part of the state record: line
// number and address 0, fixed format 1.
void ListingFile::StartCursor() {
  AssemblerState& s = state_;
  static_cast<ListingCursor&>(s) = {};
  s.ListingActive = s.ListFileWanted && !s.ListFileName.empty();
}

// Undoes what LIST and title directives changed in the previous pass, so both passes start from
// the same settings. The cached header start goes too; the run-long switches and the headings
// stay.
void ListingFile::PassStarted(bool /*passOne*/) {
  pageLength = 59;
  pageWidth = 132;
  wrapLongLines = true;
  title.clear();
  subtitle.clear();
  headerStart_.clear();
  if (!state_.PassOne) NewPage(0);
}

bool ListingFile::Writable() const { return !state_.PassOne && state_.ListFileWanted && file_ != nullptr; }

// Refused text is dropped without an error, while the page and line counts in the callers still
// advance.
void ListingFile::WriteText(std::string_view text) {
  if (!budget_.Charge(text.size())) return;
  pending_.append(text);
  if (pending_.size() >= kPendingLimit && !WritePending()) throw IoError(101);
}

// An empty buffer counts as success. The buffer is cleared even after a failed write, so the same
// text is not tried again.
bool ListingFile::WritePending() {
  const std::size_t n = pending_.size();
  const bool written = n == 0 || std::fwrite(pending_.data(), 1, n, file_) == n;
  pending_.clear();
  return written;
}

void ListingFile::Flush() {
  if (!WritePending() || std::fflush(file_) != 0) throw IoError(101);
}

// Only the number differs between pages, so the rest is cached until the next pass start. The
// number takes at least two columns: " 1", "10", "100".
std::string ListingFile::HeaderLine() {
  if (headerStart_.empty()) headerStart_ = PageHeaderStart();
  return headerStart_ + RightAligned(pageNumber_, 2);
}

std::string ListingFile::PageHeaderLine(std::int32_t pageNumber) const {
  return PageHeaderStart() + RightAligned(pageNumber, 2);
}

// Prefers the path of file record 0 to the state's source name, and keeps only what follows the
// last slash.
std::string ListingFile::PageHeaderStart() const {
  std::string name = state_.SourceName;
  if (const SourceFileRecord* main = files_.Find(0)) name = main->path;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  name = UpperCase(name);
  // Cutting to 32 characters first also keeps the subtraction in the padding below from wrapping
  // around.
  if (name.size() > 32) name.resize(32);
  name.insert(0, 32 - name.size(), ' ');
  std::string line = "Zelko " + VersionText() + "  " + name + "   ";
  line += std::to_string(stamp.month) + "-" + std::to_string(stamp.day) + "-" + std::to_string(stamp.year);
  line += "  " + std::to_string(stamp.hour) + ":" + TwoDigits(stamp.minute) + ":" + TwoDigits(stamp.second);
  line += "         PAGE ";
  return line;
}

// With 59 lines to a page and 6 taken by the header, 53 more fit; at 59 used, a request for one
// line begins a page. When paging is off, only a request of 0 does. The header goes straight to
// WriteText, since ListLine would come back here.
bool ListingFile::NewPage(std::int32_t linesNeeded) {
  if (state_.PassOne || !state_.ListingActive || !Writable()) return false;
  if (linesNeeded > 0 && (pageLength == 0 || linesNeeded <= pageLength - linesOnPage_)) return false;
  ++pageNumber_;
  // The form feed separates pages, so the first one has none. Flushing here brings the finished
  // page to the file.
  if (pageNumber_ >= 2) {
    WriteText("\f");
    Flush();
  }
  WriteText(HeaderLine());
  WriteText("\r\n");
  for (const std::string* line : {&title, &subtitle, &heading1, &heading2}) {
    WriteText(*line);
    WriteText("\r\n");
  }
  WriteText("\r\n");
  // The header line, two titles, two headings and a blank line already fill six lines.
  linesOnPage_ = 6;
  debugTables_.AddPageHeaderRecords(pageNumber_ == 1);
  return true;
}

// The page check comes first, so the records of a new page header precede the record of this line.
void ListingFile::WritePhysical(std::string_view text) {
  NewPage(1);
  debugTables_.AddLineRecord();
  WriteText(text);
  WriteText("\r\n");
  if (pageLength != 0) ++linesOnPage_;
}

// At width 132, a text of 184 characters gives one full line and then 28 blanks with the remaining
// 52. Inactive listing does not stop it, so diagnostics appear even under NOLIST.
void ListingFile::ListLine(std::string_view text) {
  if (!Writable()) return;
  const std::size_t width = pageWidth > 0 ? static_cast<std::size_t>(pageWidth) : 0;
  if (width == 0 || text.size() <= width) {
    WritePhysical(text);
    return;
  }
  WritePhysical(text.substr(0, width));
  // A width that leaves no room after the indent cuts instead of wrapping.
  if (!wrapLongLines || width <= kContinuationIndent) return;
  // Only the first physical line may carry the first-of-source bit; the change stays in the state
  // after the return.
  state_.LineKind = ContinuedLine(state_.LineKind);
  // The check above leaves at least 1 here, so the loop always advances.
  const std::size_t step = width - kContinuationIndent;
  std::string line;
  for (std::size_t p = width; p < text.size(); p += step) {
    line.assign(kContinuationIndent, ' ');
    line.append(text.substr(p, step));
    WritePhysical(line);
  }
}

// Borrows the cursor's line number for one line and puts it back, so numbering continues
// undisturbed. The listing field is left empty.
void ListingFile::SkippedLine(const std::string& line, int lineNumber) {
  const std::int32_t saved = state_.ListingLineNumber;
  state_.ListingField.clear();
  state_.ListingLineNumber = lineNumber;
  SourceLine(line);
  state_.ListingLineNumber = saved;
}

void ListingFile::SourceLine(const std::string& text) {
  const AssemblerState& s = state_;
  if (s.PassOne || !s.ListingActive) return;
  // The line that calls a macro is listed with its own number even when expansion is off; other
  // lines inside a macro need MacroExpansion.
  const bool callLine = s.MacroCallMark && s.MacroDepth == 1;
  if (!(s.MacroDepth == 0 || s.MacroExpansion || callLine)) return;

  const std::string& field = s.ListingField;
  std::string& first = line_;
  first.assign(field, 0, kFieldWidth);
  first.resize(kFieldWidth, ' ');
  if ((s.MacroDepth > 0 && !callLine) || s.ExitmMark) {
    first += "    M ";
  } else {
    char digits[16];
    const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, s.ListingLineNumber).ptr - digits);
    // Pads to five digits; a longer number is written whole and pushes the source text right.
    if (n < 5) first.append(5 - n, '0');
    first.append(digits, n);
    first += ' ';
  }
  first += text;
  ListLine(first);
  state_.LineKind = ContinuedLine(state_.LineKind);
  // Seven words make a field of 42 characters: 22 on the first line, then 15, then 5, each
  // continuation indented by the seven location columns.
  for (std::size_t p = kFieldWidth; p < field.size(); p += 15) {
    ListLine("       " + field.substr(p, 15));
    state_.LineKind = ContinuedLine(state_.LineKind);
  }
}

void ListingFile::SetLocationText() {
  state_.ListingField.clear();
  AppendLocationText(state_.ListingField, state_);
}

// Takes effect with the next page header; no page is begun here.
void ListingFile::SetHeadings(std::string h1, std::string h2) {
  heading1 = std::move(h1);
  heading2 = std::move(h2);
}

// Bypasses width, paging, line counting and debug records, and reaches the file at once.
void ListingFile::WriteListingRaw(std::string_view text) {
  if (!Writable()) return;
  WriteText(text);
  Flush();
}

void ListingFile::Space(std::int32_t count) {
  if (!state_.ListingActive || pageLength == 0) return;
  // Taken once, before any blank is written: at 57 of 59 lines, at most two follow and no new page
  // begins.
  std::int32_t room = pageLength - linesOnPage_;
  for (std::int32_t i = 0; i < count && i < room; ++i) ListBlankLine();
}

void ListingFile::WriteMemoryMap() {
  if (!showMemoryMap || !Writable()) return;
  AssemblerState& s = state_;
  s.LineKind = kLineListingOnly;
  const bool words = s.AddressUnit == 1;
  // A map line shows 64 locations, which are 128 bytes when each is a two-byte word.
  const std::uint32_t lineBytes = words ? 128 : 64;
  const std::uint32_t linesPerRange = 65536 / lineBytes;
  const std::string mapTitle = "MEMORY USAGE MAP ('X' = Used,  '-' = Unused)";
  SetHeadings(mapTitle, "");
  // A new page already shows the title as its heading; otherwise it is written into the current
  // page.
  if (!NewPage(13)) {
    ListBlankLine();
    ListBlankLine();
    ListLine(mapTitle);
    ListBlankLine();
  }
  std::int64_t used = 0;
  const std::vector<ProgramImage::RangeEntry> ranges = image_.Ranges();
  for (const ProgramImage::RangeEntry& range : ranges) {
    // The used map holds one 64K range at a time, so it is reloaded for each range before it is
    // queried.
    image_.LoadRangeDirectory(range.directoryBlock);
    image_.ReloadUsedMap();
    for (std::uint32_t l = 0; l < linesPerRange; ++l) {
      const std::uint32_t base = l * lineBytes;
      if (!maps_.AnyUsed(base, lineBytes)) continue;
      // Room for eight lines keeps a map line together with the closing lines that follow the last
      // one.
      NewPage(8);
      // Shows the offset within the range only, so lines from two ranges can both begin with 0000.
      std::string line = HexWord(words ? base / 2 : base) + " :";
      for (std::uint32_t g = 0; g < 4; ++g) {
        line += ' ';
        for (std::uint32_t i = 0; i < 16; ++i) {
          const std::uint32_t address = words ? base + (16 * g + i) * 2 : base + 16 * g + i;
          const bool isUsed = maps_.IsUsed(address);
          line += isUsed ? 'X' : '-';
          // Configuration, ID and EEPROM bytes lie above program memory and are not counted.
          const std::int64_t full = (std::int64_t(range.highWord) << 16) | address;
          if (isUsed && (words ? full / 2 : full) <= s.MaxProgramAddress) ++used;
        }
      }
      ListLine(line);
    }
  }
  // Leaves directory block 0 and its used map loaded instead of the last range's.
  image_.LoadRangeDirectory(0);
  image_.ReloadUsedMap();
  ListBlankLine();
  ListLine("All other memory blocks unused.");
  ListBlankLine();
  const char* unitWord = words ? "Program Memory Words " : s.CoreCode == Core::Qor18 ? "Program Memory Bytes " : "Memory Bytes ";
  ListLine(std::string(unitWord) + "Used: " + RightAligned(used, 5));
  if (s.CoreCode != Core::Qor17a && s.CoreCode != Core::Qor17b)
    ListLine(std::string(unitWord) + "Free: " + RightAligned(std::int64_t(s.MaxProgramAddress) + 1 - used, 5));
  ListBlankLine();
  if (pageLength != 0) linesOnPage_ += 2;
}

void ListingFile::WriteSummary() {
  if (!Writable()) return;
  const AssemblerState& s = state_;
  SetHeadings("", "");
  ListBlankLine();
  // Keeps the three counts and the blank line after them on one page.
  NewPage(4);
  ListLine("Errors   : " + RightAligned(s.ErrorsReported, 5));
  ListLine("Warnings : " + RightAligned(s.WarningsReported, 5) + " reported, " +
           RightAligned(s.WarningsSuppressed, 5) + " suppressed");
  ListLine("Messages : " + RightAligned(s.MessagesReported, 5) + " reported, " +
           RightAligned(s.MessagesSuppressed, 5) + " suppressed");
  ListBlankLine();
  WriteListingRaw("\f");
}

// Turns the listing on again, so a NOLIST left in force does not hide the closing lists. The
// summary goes last because it ends with a bare form feed.
void ListingFile::WriteClosingLists() {
  if (!state_.ListFileWanted) return;
  state_.ListingActive = true;
  pageWidth = 132;
  symbolListing_.WriteListingSymbolTable();
  if (!state_.ObjectMode) WriteMemoryMap();
  WriteSummary();
}

}  // namespace halvoren
