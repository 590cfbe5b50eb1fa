/*
 * Turns the assembler's events into a relocatable object file over two passes. Pass 1 creates
 * sections and symbol entries; pass 2 walks the same sections in the same order and adds contents,
 * relocations and line records, noted as offsets into their spools. Finish joins the spools behind
 * the headers, turns those offsets into file positions and writes the headers again. The methods
 * read the current section and location counter from the shared assembler state, so Open must come
 * first, and a section must be closed before the next one starts or its size is not recorded.
 */
#include "halvoren/output/object_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "halvoren/diag/diagnostics.h"
#include "halvoren/run/assembler_state.h"
#include "halvoren/run/message_boxes.h"
#include "halvoren/run/run_errors.h"

namespace halvoren {
namespace {

constexpr std::uint16_t kFileMagic = 0x1240;
constexpr std::uint16_t kOptionalMagic = 0x5678;
constexpr std::uint16_t kOptionalHeaderSize = 18;
constexpr std::uint32_t kFileHeaderSize = 20;
constexpr std::uint32_t kSectionHeadersStart = 38;
// 8 name bytes, six 32-bit fields, two 16-bit counts and 32-bit flags: 8 + 24 + 4 + 4.
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSymbolSize = 20;
constexpr std::int16_t kDebugSection = -2;
constexpr std::uint8_t kClassExternal = 2;
constexpr std::uint8_t kClassStatic = 3;
constexpr std::uint8_t kClassLabel = 6;
constexpr std::uint8_t kClassFile = 103;
constexpr std::uint8_t kClassEof = 107;
constexpr std::uint8_t kClassList = 108;
constexpr std::uint8_t kClassSection = 109;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// --- spool files ---

bool SpoolFile::Create(const std::filesystem::path& path) {
  Close();
  file_ = OpenTemporaryFile(path, "w+b");
  size_ = 0;
  writePosition_ = -1;
  return file_ != nullptr;
}

bool SpoolFile::Close() {
  if (!file_) return true;
  // A failed write may show only in the stream's error flag.
  bool ok = std::ferror(file_) == 0;
  // fclose stands first in the condition, so the stream is closed even when an error was already
  // seen.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

// Writes at the recorded size, not where the stream happens to stand, so a patch made by WriteAt
// in the middle does not disturb later appends.
void SpoolFile::Append(const std::uint8_t* data, std::size_t size) {
  WriteAt(size_, data, size);
}

void SpoolFile::SeekForWrite(std::uint32_t offset) {
  if (writePosition_ == offset) return;
  // This is also the repositioning C requires between a read and a write on one stream; ReadAt
  // sets writePosition_ to -1 to force it.
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) throw IoError(101);
}

void SpoolFile::WriteAt(std::uint32_t offset, const std::uint8_t* data, std::size_t size) {
  if (!file_) throw IoError(103);
  SeekForWrite(offset);
  // Unknown until the write has succeeded: after a short write the next one must seek.
  writePosition_ = -1;
  if (std::fwrite(data, 1, size, file_) != size) throw IoError(101);
  writePosition_ = static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(size);
  if (offset + size > size_) size_ = static_cast<std::uint32_t>(offset + size);
}

void SpoolFile::ReadAt(std::uint32_t offset, std::uint8_t* data, std::size_t size) {
  if (!file_) throw IoError(103);
  writePosition_ = -1;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(data, 1, size, file_) != size)
    throw IoError(100);
}

void SpoolFile::CopyFrom(SpoolFile& other) {
  std::uint8_t buffer[4096];
  for (std::uint32_t done = 0; done < other.Size();) {
    const std::size_t n = std::min<std::size_t>(sizeof buffer, other.Size() - done);
    other.ReadAt(done, buffer, n);
    Append(buffer, n);
    done += static_cast<std::uint32_t>(n);
  }
}

// --- the writer ---

ObjectFile::ObjectFile(AssemblerState& state, Diagnostics& diag, MessageBoxes& boxes, std::uint32_t timestamp)
    : state_(state), diag_(diag), boxes_(boxes), timestamp_(timestamp) {}

std::int32_t ObjectFile::Label(const std::string& name, int type, std::int32_t value) {
  return AddObjectSymbol(name, type, value);
}

void ObjectFile::IncludeOpened(const std::string& path, int fileNumber) {
  if (state_.ObjectMode && state_.PassOne) WriteFileSymbol(path, fileNumber);
}

void ObjectFile::IncludeClosed() {
  if (state_.ObjectMode && state_.PassOne) WriteEofSymbol();
}

ObjectFile::~ObjectFile() {
  object_.Close();
  RemoveSpools();
}

// Closes the spools before their folder is removed. The destructor comes here again after Finish
// or Delete; closing a closed spool does nothing.
void ObjectFile::RemoveSpools() {
  for (SpoolFile* f : {&contents_, &lines_, &relocations_, &strings_, &symbols_}) f->Close();
  tempDir_.Remove();
}

bool ObjectFile::Open(const std::string& name, const std::string& file) {
  fileName_ = name;
  filePath_ = file;
  if (file.empty() || !object_.Create(file)) {
    const std::string detail = "object file \"" + name + "\"";
    diag_.Report(105, detail);
    boxes_.ShowErrorBox("Couldn't open " + detail + ".");
    state_.FatalStop = true;
    return false;
  }
  // Placeholder headers; Finish writes them again.
  const std::vector<std::uint8_t> zeros(kSectionHeadersStart, 0);
  object_.Append(zeros);
  // The string table starts with its own 4-byte length, so the first string lies at offset 4.
  stringLength_ = 4;

  // The spool files live in a folder of this run only.
  tempDir_.Make(Spool::ObjectSections);
  struct Spool { SpoolFile* file; const char* name; };
  for (const Spool& s : {Spool{&contents_, "___cont.fil"}, Spool{&lines_, "___line.fil"},
                         Spool{&relocations_, "___reloc.fil"}, Spool{&strings_, "___str.fil"},
                         Spool{&symbols_, "___sym.fil"}}) {
    if (tempDir_.empty() || !s.file->Create(tempDir_.path() / s.name))
      diag_.Report(105, std::string("temporary file \"") + s.name + "\"");
  }
  return true;
}

// Names of up to 7 characters stay inline, padded with zeros. A longer one leaves the first four
// bytes zero and puts its string table offset, low byte first, in the last four. With
// stringLength_ at 4, "ext_routine" gets offset 4 and moves the length to 16. Each call with a
// long name stores the string again.
std::array<std::uint8_t, 8> ObjectFile::NameForm(const std::string& name) {
  std::array<std::uint8_t, 8> form{};
  if (name.size() <= 7) {
    std::memcpy(form.data(), name.data(), name.size());
    return form;
  }
  const std::uint32_t offset = stringLength_;
  for (int i = 0; i < 4; ++i) form[4 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  strings_.Append(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1);
  stringLength_ += static_cast<std::uint32_t>(name.size() + 1);
  return form;
}

// Writes one 20-byte entry and counts it. auxCount only announces the entries that follow: the
// caller must append exactly that many, 20 bytes each, and count them, or later indexes are off.
void ObjectFile::WriteSymbolEntry(const std::array<std::uint8_t, 8>& name, std::int32_t value,
                                  std::int16_t sectionNumber, std::uint8_t storageClass, std::uint8_t auxCount) {
  std::vector<std::uint8_t> entry(name.begin(), name.end());
  Put32(entry, static_cast<std::uint32_t>(value));
  Put16(entry, static_cast<std::uint16_t>(sectionNumber));
  Put32(entry, 0);
  entry.push_back(storageClass);
  entry.push_back(auxCount);
  symbols_.Append(entry);
  ++symbolCount_;
}

void ObjectFile::WriteDebugSymbol(const char* name, std::int32_t value, std::uint8_t storageClass) {
  WriteSymbolEntry(NameForm(name), value, kDebugSection, storageClass, 0);
}

void ObjectFile::WriteFileSymbol(const std::string& fileName, int fileNumber) {
  if (!IsOpen()) return;
  const std::int32_t index = static_cast<std::int32_t>(symbols_.Size() / kSymbolSize);
  if (fileNumber >= 0) {
    // Skipped file numbers keep the value 0. WriteLineRecord looks up its file symbol here in pass
    // 2.
    if (fileSymbols_.size() <= static_cast<std::size_t>(fileNumber)) fileSymbols_.resize(fileNumber + 1, 0);
    fileSymbols_[fileNumber] = index;
    openFiles_.push_back(fileNumber);
  }
  WriteSymbolEntry(NameForm(".file"), 0, kDebugSection, kClassFile, 1);
  std::vector<std::uint8_t> aux;
  // NameForm(".file") stores no string, so the current length is where the path appended below
  // will begin.
  Put32(aux, stringLength_);
  Put32(aux, static_cast<std::uint32_t>(state_.ListingLineNumber) & 0xFFFF);
  aux.resize(kSymbolSize, 0);
  symbols_.Append(aux);
  ++symbolCount_;
  strings_.Append(reinterpret_cast<const std::uint8_t*>(fileName.c_str()), fileName.size() + 1);
  stringLength_ += static_cast<std::uint32_t>(fileName.size() + 1);
}

void ObjectFile::WriteEofSymbol() {
  if (!IsOpen()) return;
  if (!openFiles_.empty()) openFiles_.pop_back();
  WriteDebugSymbol(".eof", 0, kClassEof);
}

void ObjectFile::WriteListSymbol() {
  if (IsOpen()) WriteDebugSymbol(".list", state_.ListingLineNumber, kClassList);
}

void ObjectFile::WriteNolistSymbol() {
  if (IsOpen()) WriteDebugSymbol(".nolist", state_.ListingLineNumber, kClassList);
}

const SectionRecord* ObjectFile::Current() const {
  const int id = state_.CurrentSection;
  return id >= 1 && id <= static_cast<int>(sections_.size()) ? &sections_[id - 1] : nullptr;
}

// Selects, creates or steps to a section. A name already met in this pass is reopened if it is an
// overlay with equal flags; otherwise pass 1 makes a new record and pass 2 moves on to the next
// record pass 1 made. When a reopening is refused or the table is full, the current section stays
// as it was.
void ObjectFile::StartSection(const std::string& rawName, std::uint32_t address, std::uint32_t flags,
                              bool packed) {
  AssemblerState& s = state_;
  const std::string name = rawName.substr(0, std::min<std::size_t>(rawName.size(), 255));
  keptOverlaySize_ = 0;
  s.SectionFlags = static_cast<int>(flags);
  s.SectionPacked = packed;
  // Where CloseSection will return to. For a reopened overlay this stays the section that was
  // current before: with 1 reopened after 2, closing leads back to 2, and pass 2 still steps on to
  // 3.
  savedSection_ = s.CurrentSection;

  // Sections up to the current one, by exact name; an overlay selects its match.
  const std::uint32_t hash = NameIndex::Hash(name);
  const std::int32_t first = sectionNames_.Find(name, hash, [&](std::uint32_t i) -> const std::string& { return sections_[i].name; });
  int found = 0;
  // In pass 2 the table already holds the sections of pass 1, so the bound admits just those this
  // pass has reached: a name first found at index 1 is ignored while the current section is 1.
  if ((sections_.empty() || s.CurrentSection != 0) && first >= 0 && first < s.CurrentSection) found = first + 1;
  if (found) {
    SectionRecord& f = sections_[found - 1];
    if (!(flags & section::kOverlay) || flags != f.flags) {
      diag_.Report(154, "section " + name);
      return;
    }
    s.CurrentSection = found;
    keptOverlaySize_ = static_cast<std::uint16_t>(f.size);
    // A differing address is reported, yet the section stays selected.
    if (address != f.physicalAddress) diag_.Report(155);
    return;
  }
  if (s.PassOne) {
    if (sections_.size() >= kMaxSections) {
      sectionsFull_ = true;
      return;
    }
    SectionRecord& r = sections_.emplace_back();
    r.id = static_cast<int>(sections_.size());
    r.name = name;
    r.packed = packed;
    r.nameForm = NameForm(name);
    r.physicalAddress = address;
    r.flags = flags;
    if (first < 0) sectionNames_.Insert(hash, static_cast<std::uint32_t>(r.id - 1));
    if (IsOpen()) {
      // Grows the object file by one header per section, so that the contents later land behind
      // all of them; Finish fills in the final values.
      const std::vector<std::uint8_t> header = SectionHeader(r);
      object_.WriteAt(kSectionHeadersStart + (r.id - 1) * kSectionHeaderSize, header.data(), header.size());
    }
    s.CurrentSection = r.id;
    savedSection_ = r.id;
    // Needs CurrentSection set above, as AddObjectSymbol takes the section number and auxiliary
    // data from it. Finish patches the auxiliary entry right after this index.
    r.symbolIndex = AddObjectSymbol(name, objsym::kSection, static_cast<std::int32_t>(address));
    return;
  }
  // Pass 2 meets the sections in the order pass 1 made them.
  if (s.CurrentSection >= static_cast<int>(sections_.size())) return;  // out of step after an error
  ++s.CurrentSection;
  SectionRecord& r = sections_[s.CurrentSection - 1];
  // Offsets are relative to the spools for now; Finish adds where each spool lands in the file.
  if (!(r.flags & section::kUninitialisedData)) r.contentsOffset = contents_.Size();
  r.relocationOffset = relocations_.Size();
  r.lineOffset = lines_.Size();
  r.relocationCount = 0;
  r.lineCount = 0;
  savedSection_ = s.CurrentSection;
}

void ObjectFile::CloseSection() {
  AssemblerState& s = state_;
  if (s.CurrentSection == 0 || s.SectionFlags == 0) return;
  SectionRecord& r = sections_[s.CurrentSection - 1];
  const bool qor18 = s.AddressUnit == 2;
  const std::uint32_t lc = s.LocationCounter;
  // Unless the address unit is 2, code addresses are words while the counter runs in bytes: at
  // 0x100 with the counter at 0x202 the size is 2 bytes. Data counts registers: at 0x20 with the
  // counter at 0x44 it is 0x44 / 2 - 0x20 = 2. With a unit of 2, counter and address already
  // agree.
  if (r.flags & section::kCode)
    r.size = qor18 ? lc - r.physicalAddress : lc - 2 * r.physicalAddress;
  else
    r.size = qor18 ? lc - r.physicalAddress : lc / 2 - r.physicalAddress;
  // A reopened overlay does not shrink: 2 registers, then 1, stays 2.
  if ((r.flags & section::kOverlay) && keptOverlaySize_ > r.size) r.size = keptOverlaySize_;
  s.CurrentSection = savedSection_;
}

// Appends a symbol for the current section and returns its index. Only an external may come
// without a section; for other kinds message 150 is reported and 0 returned.
std::int32_t ObjectFile::AddObjectSymbol(const std::string& name, int kind, std::int32_t value) {
  const SectionRecord* cur = Current();
  if (!cur && kind != objsym::kExternal) {
    diag_.Report(150);
    return 0;
  }
  if (!IsOpen()) return 0;
  const std::int32_t index = static_cast<std::int32_t>(symbols_.Size() / kSymbolSize);
  std::uint8_t storageClass = kClassLabel;
  if (kind == objsym::kExternal || kind == objsym::kGlobal)
    storageClass = kClassExternal;
  else if (kind == objsym::kSection)
    storageClass = kClassSection;
  else if (cur->flags & (section::kInitialisedData | section::kUninitialisedData))
    storageClass = kClassStatic;
  const std::int16_t number = kind == objsym::kExternal ? 0 : static_cast<std::int16_t>(cur->id);
  WriteSymbolEntry(NameForm(name), value, number, storageClass, kind == objsym::kSection ? 1 : 0);
  if (kind == objsym::kSection) {
    // The values are provisional, but the place must be taken now, since later indexes count it.
    symbols_.Append(SectionAux(*cur));
    ++symbolCount_;
  }
  return index;
}

// Gives a symbol already written the external class. Its byte 18 follows name, value, section
// number and type: 8 + 4 + 2 + 4. An index outside the spool is ignored.
void ObjectFile::LabelGlobal(std::int32_t index) {
  if (!IsOpen() || index < 0 || static_cast<std::uint32_t>(index + 1) * kSymbolSize > symbols_.Size()) return;
  const std::uint8_t cls = kClassExternal;
  symbols_.WriteAt(static_cast<std::uint32_t>(index) * kSymbolSize + 18, &cls, 1);
}

// Records one 12-byte relocation at the current place. Returns false when there is nothing to
// record it in: in pass 1, outside a section or without an open object file. The kind is read from
// PendingReloc, which must be set before the call.
bool ObjectFile::Relocation(std::int32_t symbol, std::int16_t constant) {
  AssemblerState& s = state_;
  if (s.PassOne || s.CurrentSection == 0 || !IsOpen()) return false;
  SectionRecord& r = sections_[s.CurrentSection - 1];
  const bool qor18 = s.AddressUnit == 2;
  std::uint32_t address;
  if (r.flags & section::kCode) {
    // Packed data bytes: the byte's own place (the other half of a big-endian word).
    std::uint32_t location = s.LocationCounter;
    if (s.PackedBytes) {
      location = s.DataByteAddress;
      if (s.CoreCode < Core::Data8) location = (location & 1) ? location - 1 : location + 1;
    }
    // A byte offset from the section's start: with a word address of 0x100 and the location at
    // 0x204 it is 4.
    address = qor18 ? location - r.physicalAddress : location - 2 * r.physicalAddress;
  }
  else
    address = qor18 ? s.LocationCounter - r.physicalAddress : s.LocationCounter / 2 - r.physicalAddress;
  auto write = [&](std::uint32_t at, RelocKind kind) {
    std::vector<std::uint8_t> entry;
    Put32(entry, at);
    Put32(entry, static_cast<std::uint32_t>(symbol));
    Put16(entry, static_cast<std::uint16_t>(constant));
    Put16(entry, static_cast<std::uint16_t>(kind));
    relocations_.Append(entry);
    ++r.relocationCount;
  };
  // The QOR18 encoders evaluate a two-word instruction's target again for
  // its second word (kinds 14, 18 and 32), so each word records its own entry.
  write(address, s.PendingReloc);
  return true;
}

void ObjectFile::ContentByte(std::uint8_t byte) {
  if (contents_.IsOpen()) contents_.Append(&byte, 1);
}

void ObjectFile::WriteLineRecord() {
  AssemblerState& s = state_;
  if (s.CurrentSection == 0 || !lines_.IsOpen()) return;
  const int file = s.CurrentFileNumber;
  const std::int32_t fileSymbol =
      file >= 0 && static_cast<std::size_t>(file) < fileSymbols_.size() ? fileSymbols_[file] : 0;
  std::vector<std::uint8_t> record;
  Put32(record, static_cast<std::uint32_t>(fileSymbol));
  Put16(record, static_cast<std::uint32_t>(s.ListingLineNumber) & 0xFFFF);
  // Not relative to the section, unlike a relocation's address. Where the counter runs two per
  // word, 0x200 is written as 0x100.
  Put32(record, s.AddressUnit == 2 ? s.LocationCounter : s.LocationCounter / 2);
  Put16(record, 0);
  Put32(record, 0);
  lines_.Append(record);
  ++sections_[s.CurrentSection - 1].lineCount;
}

void ObjectFile::Word(std::uint32_t, std::uint16_t) { WriteLineRecord(); }

void ObjectFile::ProcessorSelected() {
  const AssemblerState& s = state_;
  // Flags are only added here; a later selection does not clear them.
  if (s.Device.genericName) headerFlags_ |= 0x8000;
  if (s.Extended == ExtendedMode::On) headerFlags_ |= 0x4000;
  processorType_ = s.Device.identification & 0xFFFF;
  programWidth_ = InfoOf(s.CoreCode).objectWidth;
  dataWidth_ = 8;
}

std::vector<std::uint8_t> ObjectFile::SectionHeader(const SectionRecord& r) const {
  std::vector<std::uint8_t> h(r.nameForm.begin(), r.nameForm.end());
  Put32(h, r.physicalAddress);
  Put32(h, r.physicalAddress);
  Put32(h, r.size);
  Put32(h, r.contentsOffset);
  Put32(h, r.relocationOffset);
  Put32(h, r.lineOffset);
  Put16(h, r.relocationCount);
  Put16(h, r.lineCount);
  Put32(h, r.flags);
  return h;
}

// Eight bytes of data, padded to the size of a symbol entry so that the table stays indexable in
// steps of 20.
std::vector<std::uint8_t> ObjectFile::SectionAux(const SectionRecord& r) const {
  std::vector<std::uint8_t> aux;
  Put32(aux, r.size);
  Put16(aux, r.relocationCount);
  Put16(aux, r.lineCount);
  aux.resize(kSymbolSize, 0);
  return aux;
}

// The order matters: the last section gets its size first, the spools are then appended as their
// starts are noted, headers and auxiliary entries are patched, and only after that are the symbols
// copied.
void ObjectFile::Finish() {
  if (!IsOpen()) return;
  CloseSection();
  openFiles_.clear();
  WriteEofSymbol();

  // So far the file holds just the headers: 38 + 2 * 40 = 118 bytes for two sections.
  const std::uint32_t contentsStart = object_.Size();
  object_.CopyFrom(contents_);
  const std::uint32_t relocationStart = object_.Size();
  object_.CopyFrom(relocations_);
  const std::uint32_t lineStart = object_.Size();
  object_.CopyFrom(lines_);
  const std::uint32_t symbolStart = object_.Size();

  const AssemblerState& s = state_;
  if (s.Extended == ExtendedMode::On && s.Device.generic18) processorType_ = 0x4620;
  std::vector<std::uint8_t> header;
  Put16(header, kFileMagic);
  Put16(header, static_cast<std::uint32_t>(sections_.size()));
  Put32(header, timestamp_);
  Put32(header, symbolStart);
  Put32(header, symbolCount_);
  Put16(header, kOptionalHeaderSize);
  Put16(header, headerFlags_);
  Put16(header, kOptionalMagic);
  Put32(header, 5 * 10000 + 14 * 100);
  Put32(header, processorType_);
  Put32(header, programWidth_);
  Put32(header, dataWidth_);
  object_.WriteAt(0, header.data(), header.size());

  for (SectionRecord& r : sections_) {
    // A part without data gets offset 0. Otherwise the spool offset moves by the start: with
    // contents at 118 and 6 bytes of them, the first relocation lands at 124.
    r.contentsOffset = (r.size == 0 || (r.flags & section::kUninitialisedData)) ? 0 : r.contentsOffset + contentsStart;
    r.relocationOffset = r.relocationCount == 0 ? 0 : r.relocationOffset + relocationStart;
    r.lineOffset = r.lineCount == 0 ? 0 : r.lineOffset + lineStart;
    const std::vector<std::uint8_t> h = SectionHeader(r);
    object_.WriteAt(kSectionHeadersStart + (r.id - 1) * kSectionHeaderSize, h.data(), h.size());
    // Patches the spool, so it has to precede the copy of symbols_ below.
    const std::vector<std::uint8_t> aux = SectionAux(r);
    if (static_cast<std::uint32_t>(r.symbolIndex + 2) * kSymbolSize <= symbols_.Size())
      symbols_.WriteAt(static_cast<std::uint32_t>(r.symbolIndex + 1) * kSymbolSize, aux.data(), aux.size());
  }
  object_.CopyFrom(symbols_);
  std::vector<std::uint8_t> length;
  Put32(length, stringLength_);
  object_.Append(length);
  object_.CopyFrom(strings_);
  // Buffered data may fail to reach the disk only now, so a failed close counts as a write error.
  if (!object_.Close()) throw IoError(101);
  sections_.clear();
  sectionNames_.Clear();
  RemoveSpools();
}

// Drops the object file with its spools. The error-code form of remove is used so that a file
// already gone does not throw.
void ObjectFile::Delete() {
  object_.Close();
  RemoveSpools();
  if (!filePath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(filePath_, ec);
  }
}

}  // namespace halvoren
