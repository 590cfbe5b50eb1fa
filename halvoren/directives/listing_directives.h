#pragma once
// Listing-control and diagnostic directives: LIST and its options, NOLIST,
// TITLE, SUBTITLE, SPACE, PAGE, EXPAND, NOEXPAND, ERRORLEVEL, MESSG, ERROR
// and ZUDIRECT.
#include <string>

#include "halvoren/directives/directive_table.h"

namespace halvoren {

class Assembler;

class ListingDirectives {
 public:
  explicit ListingDirectives(Assembler& assembler) : a_(assembler) {}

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

  Assembler& a_;
  bool peWarned_ = false;    // Warning[229] given in this run
  bool pErrorGiven_ = false; // Error[165] of the P option given in this run
};

}  // namespace halvoren
