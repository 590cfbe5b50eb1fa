#pragma once
// The relocatable object file (.O): file and optional headers, section
// headers, contents, relocations, line records, symbol and string tables, all
// little-endian. Pass 1 creates the sections and symbol entries, pass 2 the
// contents, relocations and line records; everything but the headers is
// spooled in a private temporary folder and copied behind them at the end.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "halvoren/eval/name_index.h"
#include "halvoren/output/output_streamer.h"
#include "halvoren/output/temporaries.h"
#include "halvoren/output/program_image.h"

namespace halvoren {

struct AssemblerState;
class Diagnostics;
class MessageBoxes;

// Section type bits.
namespace section {
inline constexpr std::uint32_t kCode = 0x20;
inline constexpr std::uint32_t kInitialisedData = 0x40;
inline constexpr std::uint32_t kUninitialisedData = 0x80;
inline constexpr std::uint32_t kProgramData = 0x100;
inline constexpr std::uint32_t kAbsolute = 0x1000;
inline constexpr std::uint32_t kShared = 0x2000;
inline constexpr std::uint32_t kOverlay = 0x4000;
inline constexpr std::uint32_t kAccess = 0x8000;
}  // namespace section

// Object symbol kinds (the symbol type codes that enter the object file).
namespace objsym {
inline constexpr int kLabel = 46;
inline constexpr int kExternal = 140;
inline constexpr int kGlobal = 141;
inline constexpr int kSection = 142;
}  // namespace objsym

struct SectionRecord {
  int id = 0;  // 1-based creation number
  std::string name;
  bool packed = false;
  std::array<std::uint8_t, 8> nameForm{};
  std::uint32_t physicalAddress = 0;
  std::uint32_t size = 0;
  std::uint32_t contentsOffset = 0;
  std::uint32_t relocationOffset = 0;
  std::uint32_t lineOffset = 0;
  std::uint16_t relocationCount = 0;
  std::uint16_t lineCount = 0;
  std::uint32_t flags = 0;
  std::int32_t symbolIndex = 0;
};

// An append-only spool file of the object writer.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile() { Close(); }
  bool Create(const std::filesystem::path& path);
  // False when a buffered write failed as the file was closed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  void Append(const std::uint8_t* data, std::size_t size);
  void Append(const std::vector<std::uint8_t>& bytes) { Append(bytes.data(), bytes.size()); }
  void WriteAt(std::uint32_t offset, const std::uint8_t* data, std::size_t size);
  void ReadAt(std::uint32_t offset, std::uint8_t* data, std::size_t size);
  std::uint32_t Size() const { return size_; }
  // Appends the whole of `other` in blocks.
  void CopyFrom(SpoolFile& other);

 private:
  // Moves to `offset` unless a write already stands there: a seek per byte
  // would flush the stream's buffer every time.
  void SeekForWrite(std::uint32_t offset);

  std::FILE* file_ = nullptr;
  std::uint32_t size_ = 0;
  std::int64_t writePosition_ = -1;  // where the last write ended; -1 after a read
};

class ObjectFile : public OutputStreamer {
 public:
  ObjectFile(AssemblerState& state, Diagnostics& diag, MessageBoxes& boxes, std::uint32_t timestamp);
  ~ObjectFile() override;
  ObjectFile(const ObjectFile&) = delete;
  ObjectFile& operator=(const ObjectFile&) = delete;

  // Creates the object file and its spool files; on failure reports
  // Error[105], shows the box and sets FatalStop.
  bool Open(const std::string& name) { return Open(name, name); }
  // Writes the object file named `name` into `file` (empty: it cannot be created).
  bool Open(const std::string& name, const std::string& file);
  bool IsOpen() const { return object_.IsOpen(); }
  const std::string& FileName() const { return fileName_; }

  // Symbol entries of source files and listing switches (pass 1).
  void WriteFileSymbol(const std::string& fileName, int fileNumber);
  void WriteEofSymbol();
  void WriteListSymbol();
  void WriteNolistSymbol();

  // Section numbers are 16-bit and signed in the file: more sections than
  // this are not made, and SectionsFull() says a directive asked for one.
  static constexpr int kMaxSections = 32767;
  void StartSection(const std::string& name, std::uint32_t address, std::uint32_t flags, bool packed);
  bool SectionsFull() const { return sectionsFull_; }
  void CloseSection();
  const SectionRecord* Current() const;
  std::int32_t AddObjectSymbol(const std::string& name, int kind, std::int32_t value);
  void WriteLineRecord();

  // Takes the processor facts from the state after a selection.
  void ProcessorSelected();

  void Finish();
  void Delete();

  // Streamed events: symbol entries and source files in pass 1, contents,
  // line records and relocations in pass 2.
  std::int32_t Label(const std::string& name, int type, std::int32_t value) override;
  void LabelGlobal(std::int32_t index) override;
  bool Relocation(std::int32_t symbol, std::int16_t constant) override;
  void IncludeOpened(const std::string& path, int fileNumber) override;
  void IncludeClosed() override;
  void Word(std::uint32_t locationCounter, std::uint16_t word) override;
  void ContentByte(std::uint8_t byte) override;

  std::uint32_t Timestamp() const { return timestamp_; }

 private:
  std::array<std::uint8_t, 8> NameForm(const std::string& name);
  void WriteSymbolEntry(const std::array<std::uint8_t, 8>& name, std::int32_t value, std::int16_t section,
                        std::uint8_t storageClass, std::uint8_t auxCount);
  void WriteDebugSymbol(const char* name, std::int32_t value, std::uint8_t storageClass);
  std::vector<std::uint8_t> SectionHeader(const SectionRecord& s) const;
  std::vector<std::uint8_t> SectionAux(const SectionRecord& s) const;
  void RemoveSpools();

  AssemblerState& state_;
  Diagnostics& diag_;
  MessageBoxes& boxes_;
  std::string fileName_;
  std::string filePath_;  // where its bytes are written
  TemporaryFolder tempDir_;
  SpoolFile object_, contents_, lines_, relocations_, strings_, symbols_;
  std::deque<SectionRecord> sections_;  // records stay in place as more are made
  NameIndex sectionNames_;  // the first section of each name
  int savedSection_ = 0;
  bool sectionsFull_ = false;
  std::uint16_t keptOverlaySize_ = 0;
  std::uint32_t symbolCount_ = 0;
  std::uint32_t stringLength_ = 4;
  std::uint16_t headerFlags_ = 0;
  std::uint32_t processorType_ = 0;
  std::uint32_t programWidth_ = 0;
  std::uint32_t dataWidth_ = 0;
  std::uint32_t timestamp_ = 0;
  std::vector<std::int32_t> fileSymbols_;  // ".file" entry index by file number
  std::vector<int> openFiles_;             // file numbers of open include levels
};

}  // namespace halvoren
