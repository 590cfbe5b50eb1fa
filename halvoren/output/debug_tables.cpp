/*
 * Gathers line records, debug messages and source file names for the symbolic-debug file. In pass
 * 2, records and messages fill 512-byte blocks that spill into temporary spool files. The table
 * writers then append the spooled blocks to the program image and enter the first and last block
 * numbers in its directory. PassStarted has to open the line spool before line records fill a
 * block, and copying a spool closes it, so its table is written once.
 */
#include "halvoren/output/debug_tables.h"

#include <unistd.h>

#include <cstring>

#include "halvoren/diag/diagnostics.h"
#include "halvoren/output/line_kind.h"
#include "halvoren/output/program_image.h"
#include "halvoren/run/assembler_state.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_errors.h"
#include "halvoren/source/source_files.h"

namespace halvoren {
namespace {

constexpr std::size_t kLineRecordSize = 6;
// 85 records of 6 bytes take 510 bytes; the last two bytes of a block stay zero.
constexpr std::size_t kLineRecordsPerBlock = 85;
constexpr std::size_t kFileSlotSize = 64;
constexpr std::size_t kFileSlots = 8;
constexpr std::size_t kSourcePathLimit = 62;

void CloseAndForget(std::FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

}  // namespace

DebugTables::DebugTables(AssemblerState& state, ProgramImage& image, SourceFileList& files, Diagnostics& diag,
                         MessageBoxes& boxes)
    : state_(state), image_(image), files_(files), diag_(diag), boxes_(boxes) {}

DebugTables::~DebugTables() { Discard(); }

void DebugTables::Discard() {
  // Both spools are closed before the folder that holds them is removed.
  CloseAndForget(lines_);
  CloseAndForget(messages_);
  folder_.Remove();
}

void DebugTables::PassStarted(bool passOne) {
  if (passOne) return;
  CloseAndForget(lines_);
  if (folder_.Make(Spool::DebugTables)) lines_ = OpenTemporaryFile(folder_.path() / "__file.lst", "w+b");
  // A failed open is only reported here; the run goes on until a full block needs the spool, when
  // AppendSpoolBlock throws.
  if (!lines_) diag_.Report(104, "__file.lst");
  lineBlock_.fill(0);
  lineRecords_ = 0;
}

void DebugTables::AppendSpoolBlock(std::FILE*& spool, const CodBlock& block) {
  if (!spool) throw IoError(103);
  // A spool is only appended to until it is copied: it stands at its end, and
  // a seek would flush the stream's buffer for every block.
  if (std::fwrite(block.data(), 1, block.size(), spool) != block.size()) throw IoError(101);
}

void DebugTables::AddLineRecord() {
  const AssemblerState& s = state_;
  if (s.PassOne || !s.CodFileWanted) return;
  // There is room for the record because the count returns to 0 as soon as it reaches 85.
  std::uint8_t* r = lineBlock_.data() + lineRecords_ * kLineRecordSize;
  r[0] = static_cast<std::uint8_t>(s.CurrentFileNumber);
  r[1] = s.LineKind;
  const std::uint32_t line = static_cast<std::uint32_t>(s.ListingLineNumber);
  r[2] = static_cast<std::uint8_t>(line);
  r[3] = static_cast<std::uint8_t>(line >> 8);
  r[4] = static_cast<std::uint8_t>(s.ListingAddress);
  r[5] = static_cast<std::uint8_t>(s.ListingAddress >> 8);
  if (++lineRecords_ == kLineRecordsPerBlock) {
    AppendSpoolBlock(lines_, lineBlock_);
    lineBlock_.fill(0);
    lineRecords_ = 0;
  }
}

// AddLineRecord takes its values from the shared state, so kind and address are swapped in there
// and put back afterwards. The first page adds one record with address 6, a later page six records
// that keep the current address.
void DebugTables::AddPageHeaderRecords(bool firstPage) {
  AssemblerState& s = state_;
  const std::uint8_t kind = s.LineKind;
  if (firstPage) {
    const std::uint32_t address = s.ListingAddress;
    s.LineKind = kLineFirstPageHeader;
    s.ListingAddress = 6;
    AddLineRecord();
    s.ListingAddress = address;
  } else {
    s.LineKind = kLineListingOnly;
    for (int i = 0; i < 6; ++i) AddLineRecord();
  }
  s.LineKind = kind;
}

void DebugTables::DebugMessage(char type, const std::string& rawText) {
  if (state_.PassOne) return;
  // The length is stored in one byte, which allows 255 characters at most.
  const std::string text = rawText.substr(0, std::min<std::size_t>(rawText.size(), 255));
  if (!messagesStarted_) {
    // The first message opens the spool, so a pass without messages creates none. The flag is set
    // before the attempt: after a failure the box is not shown again, and later messages end at
    // the check of messages_ below.
    messagesStarted_ = true;
    if (folder_.Make(Spool::DebugTables)) messages_ = OpenTemporaryFile(folder_.path() / "___asrt.___", "w+b");
    if (!messages_) {
      boxes_.ShowErrorBox("Couldn't open Assert file \"___asrt.___\".");
      state_.FatalStop = true;
      return;
    }
    messageBlock_.fill(0);
    messageBytes_ = 0;
  }
  if (!messages_) return;
  // A record never crosses a block border: with 300 bytes used, a 210-character text would bring
  // the total to 516 and so starts a new block. The longest record, 6 + 255 bytes, fits an empty
  // one.
  if (text.size() + messageBytes_ + 6 > 511) {
    AppendSpoolBlock(messages_, messageBlock_);
    messageBlock_.fill(0);
    messageBytes_ = 0;
  }
  // The byte address is halved to a word address and stored high byte first, unlike the line
  // records: 0x246 becomes 0x123, stored as 01 23.
  const std::uint32_t word = state_.LocationCounter / 2;
  std::uint8_t* p = messageBlock_.data() + messageBytes_;
  p[0] = 0;
  p[1] = 0;
  p[2] = static_cast<std::uint8_t>(word >> 8);
  p[3] = static_cast<std::uint8_t>(word);
  p[4] = static_cast<std::uint8_t>(type);
  p[5] = static_cast<std::uint8_t>(text.size());
  std::memcpy(p + 6, text.data(), text.size());
  messageBytes_ += 6 + text.size();
}

void DebugTables::SetSourceName(const std::string& path) {
  std::string name = path;
  // A path too long for the field gives up its folders first; only a file name that is still too
  // long is cut, to 63 characters.
  if (name.size() >= 64) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
  }
  if (name.size() > 63) name.resize(63);
  PutCountedString(image_.Directory(), cod::kSourceName, cod::kSourceNameSize, name);
}

void DebugTables::SetExtendedFlag() {
  if (state_.Extended == ExtendedMode::On) image_.Directory()[cod::kExtendedFlag] = 1;
}

void DebugTables::CopySpool(std::FILE*& spool, std::size_t firstField, std::size_t lastField) {
  ProgramImage& image = image_;
  // Read before anything is appended, so the field names the block that the first copied one is
  // due to take.
  PutWord(image.Directory(), firstField, image.NextFreeBlock());
  // Besides going back to the start, the seek is what C requires between writing a stream and
  // reading it.
  if (std::fseek(spool, 0, SEEK_SET) != 0) throw IoError(100);
  CodBlock block{};
  while (std::fread(block.data(), 1, block.size(), spool) == block.size())
    PutWord(image.Directory(), lastField, image.AppendBlock(block));
  CloseAndForget(spool);
}

void DebugTables::WriteDebugMessages() {
  if (!messages_) return;
  // The partly filled block goes out whole; its unused rest is zero from the last fill.
  if (messageBytes_ > 0) AppendSpoolBlock(messages_, messageBlock_);
  CopySpool(messages_, cod::kMessagesFirst, cod::kMessagesLast);
}

void DebugTables::WriteFileNameTable() {
  ProgramImage& image = image_;
  PutWord(image.Directory(), cod::kFileNamesFirst, image.NextFreeBlock());
  CodBlock block{};
  const int count = static_cast<int>(files_.Count());
  bool pending = false;
  for (int number = 0; number < count; ++number) {
    const SourceFileRecord* rec = files_.Find(number);
    if (!rec) continue;
    const std::string& path = rec->givenName;
    // The name field is cut; the run itself is not harmed.
    if (!state_.ObjectMode && path.size() > kSourcePathLimit) diag_.Report(232, path);
    // Eight 64-byte names fill a block, and the file number fixes the place: number 10 goes to
    // slot 2.
    const std::size_t slot = static_cast<std::size_t>(number) % kFileSlots;
    PutCountedString(block, slot * kFileSlotSize, kFileSlotSize, path.substr(0, std::min<std::size_t>(path.size(), 63)));
    pending = true;
    if (slot == kFileSlots - 1) {
      PutWord(image.Directory(), cod::kFileNamesLast, image.AppendBlock(block));
      block.fill(0);
      pending = false;
    }
  }
  // Writes the last block when its final slot was not reached.
  if (pending) PutWord(image.Directory(), cod::kFileNamesLast, image.AppendBlock(block));
}

void DebugTables::WriteLineTable() {
  if (!lines_) return;
  if (lineRecords_ > 0) AppendSpoolBlock(lines_, lineBlock_);
  lineRecords_ = 0;
  CopySpool(lines_, cod::kLinesFirst, cod::kLinesLast);
}

}  // namespace halvoren
