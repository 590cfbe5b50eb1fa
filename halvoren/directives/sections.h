#pragma once
// Object sections (CODE, CODE_PACK, IDATA, IDATA_ACS, UDATA, UDATA_ACS,
// UDATA_OVR, UDATA_SHR, ACCESS_OVR), EXTERN and GLOBAL, and the bank and page
// selection directives BANKSEL, BANKISEL, PAGESEL and PAGESELW.
#include <cstdint>
#include <string>

#include "halvoren/directives/directive_table.h"

namespace halvoren {

struct AssemblerState;
class Diagnostics;
class StatementHost;
class ObjectFile;
class ListingFile;

class SectionDirectives {
 public:
  SectionDirectives(AssemblerState& state, Diagnostics& diag, StatementHost& host, ObjectFile& objectFile,
                    ListingFile& listing)
      : state_(state), diag_(diag), host_(host), objectFile_(objectFile), listing_(listing) {}

  // Pass start: location 0, no section open.
  void StartPass();

  // Runs the directive; false when `id` is not one of this module's.
  bool Run(DirectiveId id, const std::string& label, const std::string& operand);

  // Opens a section: `name` (the default when empty), optional start address
  // text, type bits and packed flag.
  void OpenSection(const std::string& name, const std::string& defaultName, const std::string& operand,
                   std::uint32_t flags, bool packed);

  // Configuration and ID sections: the open section is closed at
  // `remembered` and an absolute section opened at `address` (the location
  // counter already stands there); closed again after the words.
  void OpenFixedSection(const std::string& name, std::uint32_t remembered, std::uint32_t address,
                        std::uint32_t flags);
  void CloseFixedSection();

  void Banksel(const std::string& operand);
  void Bankisel(const std::string& operand);
  void Pagesel(const std::string& operand, bool withW);
  void ExternGlobal(const std::string& operand, int kind);

 private:
  AssemblerState& state_;
  Diagnostics& diag_;
  StatementHost& host_;
  ObjectFile& objectFile_;
  ListingFile& listing_;
};

}  // namespace halvoren
