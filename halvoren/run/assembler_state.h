#pragma once
// The assembler's one state record: pass flags, counts, location counter,
// selected core and device facts, option fields, file names and the reader's
// levels. Owned by the Assembler object; every module gets it by reference.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/devices/core.h"
#include "halvoren/encode/reloc_kind.h"

namespace halvoren {

inline constexpr std::size_t kLineLimit = 200;   // source line, operand, define body
inline constexpr std::size_t kNameLimit = 32;    // label, opcode, symbol name
inline constexpr std::size_t kPathLimit = 255;   // path, command line
inline constexpr int kMaxIncludeDepth = 5;
inline constexpr int kMaxMacroDepth = 16;
inline constexpr int kMaxWhileDepth = 8;
inline constexpr int kMaxIfDepth = 16;
inline constexpr int kMaxDefineOptions = 200;

// Kinds of the reader's level stack.
enum class LevelKind : std::uint8_t { Include = 0, Macro = 1, While = 2, If = 3 };

// A line recorded for replay (macro body or WHILE body): its text, tabs
// already expanded, and its line number in its file.
struct RecordedLine {
  std::string text;
  int lineNumber = 0;
};

// One macro expansion being read.
struct MacroLevel {
  const std::vector<RecordedLine>* body = nullptr;
  std::size_t next = 0;
  int fileNumber = 0;
  int fileSymbol = -1;
  // The macro's parameter names and this expansion's own arguments.
  const std::vector<std::string>* parameters = nullptr;
  std::vector<std::string> arguments;
};

// One WHILE loop being replayed.
struct WhileLevel {
  std::string condition;
  std::vector<std::string> body;
  std::string endwLine;
  int whileLineNumber = 0;
  int fileNumber = 0;
  int iterations = 0;
  bool atStart = true;    // the cursor stands before the first body line
  std::size_t cursor = 0;
  int handedOut = 0;
  bool endwDelivered = false;  // the ENDW line was handed out, not yet run
};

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

struct AssemblerState {
  // Pass and stop flags.
  bool PassOne = true;
  bool FatalStop = false;
  bool UserAbort = false;
  bool EndSeen = false;
  bool SourceEnded = false;

  // Counts of the current pass.
  std::int32_t ErrorsReported = 0;
  std::int32_t WarningsReported = 0;
  std::int32_t WarningsSuppressed = 0;
  std::int32_t MessagesReported = 0;
  std::int32_t MessagesSuppressed = 0;
  std::int32_t ExitCode = 0;

  // Program location and core.
  std::uint32_t LocationCounter = 0;  // bytes on every core
  Core CoreCode = Core::None;
  int AddressUnit = kStartAddressUnit;
  std::int32_t AccessSplit = 0x7F;
  std::int32_t AccessHighStart = 0xF80;
  int ExtendedMode = 0;  // 0 not requested, 1 on, 2 off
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
  int HexFormat = 1;  // INHX32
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

  // Reader levels (emptied each pass).
  std::vector<LevelKind> LevelKinds;
  int IncludeDepth = 0;
  int IncludeCounter = 0;
  int MacroDepth = 0;
  int WhileDepth = 0;
  int IfDepth = 0;
  bool MacroRecording = false;
  bool EndmSeen = false;  // the recorder met the ENDM line
  bool WhileRecording = false;
  std::array<MacroLevel, kMaxMacroDepth + 1> MacroLevels{};  // by MacroDepth
  std::array<WhileLevel, kMaxWhileDepth + 1> WhileLevels{};  // by WhileDepth
  int MacroCallCounter = 0;
  std::array<int, kMaxMacroDepth + 1> ExpansionNumber{};

  // Conditional assembly: IfActive[d] is true while level d's condition holds.
  std::array<bool, kMaxIfDepth + 1> IfActive{};
  std::array<bool, kMaxIfDepth + 1> ElseAllowed{};

  // Lines processed in this run; tells one source line's diagnostics apart.
  std::uint64_t LineSerial = 0;

  // Listing position.
  int CurrentFileNumber = 0;
  std::int32_t ListingLineNumber = 0;
  std::uint32_t ListingAddress = 0;
  std::string ListingField;
  int FixedFormat = 1;
  std::uint8_t LineKind = 0;
  bool ConfigEmission = false;  // configuration or ID words are being stored

  // Statement marks.
  bool MacroCallMark = false;
  bool ExitmMark = false;
  RelocKind PendingReloc = RelocKind::None;  // recorded by the next relocatable evaluation
  bool RelocRecorded = false;
  bool SectionNameMode = false;
  int CurrentSection = 0;
  int SectionFlags = 0;        // type bits of the open object section, 0 none
  bool SectionPacked = false;  // the open code section was opened by CODE_PACK

  // Directives.
  bool CblockOpen = false;
  bool FirstCblock = true;
  std::int32_t CblockCounter = 0;  // kept between passes
  std::int32_t MaxRam = -1;
  std::int32_t MaxRom = -1;
  bool PackedBytes = false;
  // Data lists, for the object writer: the expression text of the data word
  // being emitted, the byte address of the next packed byte, and the
  // relocation mark of the other byte of a packed pair.
  std::string DataWordText;
  std::uint32_t DataByteAddress = 0;
  bool PackedOtherReloc = false;
  bool ConfigSeen = false, ConfigCodeFollowed = false;
  bool IdlocSeen = false, IdlocCodeFollowed = false;
  int OrgSectionSerial = 0;  // never reset within a run
};

// The version text shown in captions and stored in the debug file.
std::string VersionText();

}  // namespace halvoren
