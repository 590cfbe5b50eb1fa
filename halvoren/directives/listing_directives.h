#pragma once
// Listing-control and diagnostic directives: LIST and its options, NOLIST,
// TITLE, SUBTITLE, SPACE, PAGE, EXPAND, NOEXPAND, ERRORLEVEL, MESSG, ERROR
// and ZUDIRECT.
#include <string>

#include "halvoren/directives/directive_table.h"

namespace halvoren {

struct AssemblerState;
class Diagnostics;
class StatementHost;
class ListingFile;
class ObjectFile;
class ConfigDirectives;
class OutputStreamer;

class ListingDirectives {
 public:
  ListingDirectives(AssemblerState& state, Diagnostics& diag, StatementHost& host, ListingFile& listing,
                    ObjectFile& objectFile, ConfigDirectives& config, OutputStreamer& streams)
      : state_(state), diag_(diag), host_(host), listing_(listing), objectFile_(objectFile), config_(config),
        streams_(streams) {}

  // Runs the directive; false when `id` is not one of this module's.
  bool Run(DirectiveId id, const std::string& operand);

  void List(const std::string& operand);
  void ApplyListOption(const std::string& token);
  void Errorlevel(const std::string& operand);
  void Expand(bool on);
  void Zudirect(const std::string& operand);

 private:
  // ON/OFF value of a LIST option; anything else is Error[129] and counts as ON.
  bool OnOff(const std::string& value);
  // Numeric LIST value in low..high; Error[126] and false outside.
  bool NumberIn(const std::string& value, std::int32_t low, std::int32_t high, std::int32_t shownMask,
                std::int32_t& out);

  AssemblerState& state_;
  Diagnostics& diag_;
  StatementHost& host_;
  ListingFile& listing_;
  ObjectFile& objectFile_;
  ConfigDirectives& config_;
  OutputStreamer& streams_;
  bool peWarned_ = false;    // Warning[229] given in this run
  bool pErrorGiven_ = false; // Error[165] of the P option given in this run
};

}  // namespace halvoren
