#pragma once
// The assembler's one state record: pass flags, selected core and device
// facts, option fields and file names, and as base records the per-pass parts
// the reader, diagnostics, listing and directives start again themselves.
// Owned by the Assembler object; every module gets it by reference.
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/devices/core.h"
#include "halvoren/encode/extended_mode.h"
#include "halvoren/encode/reloc_kind.h"
#include "halvoren/diag/diagnostic_counts.h"
#include "halvoren/directives/directive_marks.h"
#include "halvoren/output/hex_format.h"
#include "halvoren/output/listing_cursor.h"
#include "halvoren/source/reader_levels.h"

namespace halvoren {

inline constexpr std::size_t kLineLimit = 200;   // source line, operand, define body
// The longest text of the line being read with its tabs expanded: the limit
// counts a line as written, a tab as one character.
inline std::size_t LineLimit(const ReaderLevels& levels) { return kLineLimit + levels.TabBlanks; }
inline constexpr std::size_t kNameLimit = 32;    // label, opcode, symbol name
inline constexpr std::size_t kPathLimit = 255;   // path, command line
inline constexpr int kMaxDefineOptions = 200;

struct DefineOption {
  std::string name;
  std::string value;
};

// The /d symbols and the /p processor name, applied again before pass 2.
struct DefineList {
  std::string processor;              // entry 0
  std::vector<DefineOption> symbols;  // entries 1..200
};

// Facts of the selected device, copied by processor selection.
struct DeviceFacts {
  std::string name;                  // normalised designation
  std::uint32_t identification = 0;
  std::int32_t maxProgramAddress = 0;  // device's own highest program address
  std::int32_t maxFileRegister = 0;
  int bankCount = 0;
  std::int32_t eepromStart = 0;
  std::int32_t eepromSizeMinus1 = 0;
  bool extendedAvailable = false;
  bool severalConfigWords = false;
  bool configNotSupported = false;
  bool lfsrErratum = false;
  bool generic18 = false;
  bool genericName = false;
  int wordWidth = 0;
};

// Word-addressed program memory: the address unit while no processor is selected.
inline constexpr int kStartAddressUnit = 1;

// The parts other modules own and start again at each pass start are base
// records: ReaderLevels (source reader), DiagnosticCounts (diagnostics),
// ListingCursor (listing writer), SectionCursor (section directives) and
// DirectiveMarks (statement directives).
struct AssemblerState : ReaderLevels, DiagnosticCounts, ListingCursor, SectionCursor, DirectiveMarks {
  // Pass and stop flags.
  bool PassOne = true;
  bool FatalStop = false;
  bool UserAbort = false;

  // The run's exit code (the pass's counts are DiagnosticCounts).
  std::int32_t ExitCode = 0;

  // Program location and core.
  Core CoreCode = Core::None;
  int AddressUnit = kStartAddressUnit;
  std::int32_t AccessSplit = 0x7F;
  std::int32_t AccessHighStart = 0xF80;
  ExtendedMode Extended = ExtendedMode::NotRequested;
  std::int32_t MaxProgramAddress = 0;
  std::int32_t MaxFileRegister = 0;
  DeviceFacts Device;

  // Options.
  bool CaseSensitive = true;
  int InitialRadix = 1;
  int CurrentRadix = 1;
  int InitialWarningLevel = 0;
  int WarningLevel = 0;
  bool MacroExpansion = true;
  bool MacroExpansionFixed = false;
  int TabSize = 8;
  bool ObjectMode = false;
  bool ErrorFileWanted = true;
  bool ListFileWanted = true;
  bool XrefFileWanted = false;
  bool ListingActive = false;
  bool CodFileWanted = true;
  bool ProcessorFromCommandLine = false;
  bool RadixFromCommandLine = false;
  bool WarningLevelFromCommandLine = false;
  bool HexFormatFromCommandLine = false;
  bool Quiet = false;
  int HexFormat = kHexInhx32;
  std::string IncludeFirstFile;

  // File names.
  std::string SourceName;
  std::string SourceExtension;
  std::string ErrorFileName;
  std::string ListFileName;
  std::string XrefFileName;
  std::string ObjectFileName;
  std::string HexBaseName;
  // Directory and base of the source: where a hex file of an earlier run
  // would stand, also in object mode.
  std::string OutputStem;
  std::string CodFileName;
  // An output could not be written in the closing pass: the run failed
  // though no diagnostic was counted.
  bool OutputFailed = false;
  DefineList Defines;

  // Lines processed in this run; tells one source line's diagnostics apart.
  std::uint64_t LineSerial = 0;

  // Listing position.
  int CurrentFileNumber = 0;
  std::string ListingField;
  std::uint8_t LineKind = 0;
  bool ConfigEmission = false;  // configuration or ID words are being stored

  // Statement marks.
  RelocKind PendingReloc = RelocKind::None;  // recorded by the next relocatable evaluation
  bool RelocRecorded = false;
  bool SectionNameMode = false;

  // Directives.
  std::int32_t CblockCounter = 0;  // kept between passes
  // Data lists, for the object writer: the expression text of the data word
  // being emitted, the byte address of the next packed byte, and the
  // relocation mark of the other byte of a packed pair.
  std::string DataWordText;
  std::uint32_t DataByteAddress = 0;
  bool PackedOtherReloc = false;
  int OrgSectionSerial = 0;  // never reset within a run
};

// The version text shown in captions and stored in the debug file.
std::string VersionText();

}  // namespace halvoren
