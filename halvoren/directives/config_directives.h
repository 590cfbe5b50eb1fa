#pragma once
// Configuration, ID-location and memory-limit directives: __CONFIG (__FUSES),
// CONFIG (QOR18 settings by name), __IDLOCS, __MAXRAM, __BADRAM, __MAXROM and
// __BADROM. Their state lives for the whole run: pass 1 collects, pass 2 places.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/devices/config_database.h"
#include "halvoren/directives/directive_table.h"

namespace halvoren {

struct AssemblerState;
class Diagnostics;
class StatementHost;
class SectionDirectives;
class ListingFile;
class MemoryMaps;
class ObjectFile;

class ConfigDirectives {
 public:
  ConfigDirectives(AssemblerState& state, Diagnostics& diag, StatementHost& host, SectionDirectives& sections,
                   ListingFile& listing, MemoryMaps& maps, ObjectFile& objectFile)
      : state_(state), diag_(diag), host_(host), sections_(sections), listing_(listing), maps_(maps),
        objectFile_(objectFile) {}

  // Runs the directive; false when `id` is not one of this module's.
  bool Run(DirectiveId id, const std::string& operand);

  void UConfig(const std::string& operand);
  void Config(const std::string& operand);
  void Idlocs(const std::string& operand);
  void Maxram(const std::string& operand);
  void Badram(const std::string& operand);
  void Maxrom(const std::string& operand);
  void Badrom(const std::string& operand);

  // The value CONFIG places for byte index `index` (address minus the first
  // configuration byte), -1 when the device has no byte there.
  std::int32_t ConfigByteValue(int index) const;

 private:
  // QOR18 byte buffer of __CONFIG or __IDLOCS, indexed by the low four address bits.
  struct ByteBuffer {
    std::array<std::uint8_t, 16> value;
    std::array<bool, 16> pending{};
    int pendingCount = 0;
    int lastIndex = -1;
    bool sectionOpened = false;  // object mode: its section was opened in pass 2
    ByteBuffer() { value.fill(0xFF); }
  };
  struct SettingEntry {
    std::string name;  // empty: the implemented bits no setting covers
    std::uint32_t bits = 0;
    bool chosen = false;
  };

  // `sectionName`, `orderError` and `remembered` (the line's starting
  // location) serve the object file's sections.
  void StoreQor18Byte(ByteBuffer& buffer, std::uint32_t address, std::uint8_t value, const char* sectionName,
                      int orderError, std::uint32_t remembered);
  // Object mode: the section of one CONFIG byte.
  void ConfigByteSection(std::uint32_t address, std::uint32_t remembered);
  void LookUpDescriptor();
  // Applies one "setting=value" item; its byte address, or -1 after a reported failure.
  std::int64_t ApplyConfigSetting(const std::string& item);
  // Evaluated address and value of a "address, value" operand.
  void AddressAndValue(const std::string& operand, std::int32_t& address, std::int32_t& value);
  void BadRange(const std::string& operand, bool rom);

  AssemblerState& state_;
  Diagnostics& diag_;
  StatementHost& host_;
  SectionDirectives& sections_;
  ListingFile& listing_;
  MemoryMaps& maps_;
  ObjectFile& objectFile_;
  bool uconfigUsed_ = false, configUsed_ = false;
  ByteBuffer configBuffer_, idBuffer_;

  bool lookedUp_ = false, noDescriptor_ = false;
  const ConfigDescriptor* descriptor_ = nullptr;
  std::uint32_t base_ = 0;
  std::array<std::vector<SettingEntry>, 16> lists_;
  std::array<bool, 16> hasList_{};
  bool chosenClearedInPassTwo_ = false;
  bool bytesPlaced_ = false;  // the first CONFIG line of pass 2 placed every byte
  bool failedItem_ = false;
  std::string objectName_;                 // object file name for CONFIG byte sections
  std::array<int, 16> byteSectionPass_{};  // pass (1, 2) that opened each byte's section
};

}  // namespace halvoren
