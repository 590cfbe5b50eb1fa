#pragma once
// What the instruction encoders need from the assembler. The assembler's
// state object implements this interface; the encoders hold no state of
// their own between calls.
#include <cstdint>
#include <string_view>

#include "halvoren/devices/core.h"
#include "halvoren/encode/extended_mode.h"
#include "halvoren/encode/reloc_kind.h"

namespace halvoren::encode {

using halvoren::Core;
using halvoren::ExtendedMode;
using halvoren::RelocKind;

class EncodeContext {
 public:
  virtual ~EncodeContext() = default;

  // --- Facts of the selected processor and of the run (AssemblerState) ---
  // 0 none, 1 12-bit, 2 14-bit, 3 and 4 QOR17, 5 and 6 no instructions, 7 QOR18.
  virtual Core CoreCode() const = 0;
  // Current program address in bytes on every core (word address = /2 on
  // word-addressed cores).
  virtual uint32_t LocationCounter() const = 0;
  // Highest program address: in words on cores 1 to 6, in bytes on QOR18
  // (as raised by __MAXROM).
  virtual int32_t MaxProgramAddress() const = 0;
  // Highest bank-relative file register address (31 on 12-bit, 47..127 on
  // 14-bit, 255 on QOR17 and QOR18).
  virtual int32_t MaxFileRegister() const = 0;
  // Number of data banks of the device.
  virtual int BankCount() const = 0;
  // QOR18 access split (0x5F or 0x7F) and AccessSplit + 0xF01.
  virtual int32_t AccessSplit() const = 0;
  virtual int32_t AccessHighStart() const = 0;
  // QOR18 extended mode: 0 not requested, 1 on, 2 off.
  virtual ExtendedMode Extended() const = 0;
  // The device carries the LFSR-erratum mark (Message[314] and [315]).
  virtual bool LfsrErratum() const = 0;
  // A relocatable object is produced (option /o).
  virtual bool ObjectMode() const = 0;
  // Current radix: 0 decimal, 1 hexadecimal, 2 octal (for Error[126] details).
  virtual int CurrentRadix() const = 0;

  // --- Operand evaluation ---
  // Stores the relocation kind (RelocKind) for the next evaluation; it stays
  // set afterwards, for the listing.
  virtual void SetRelocKind(RelocKind kind) = 0;
  // Evaluates an operand text (bounded by the line's reader) to a 32-bit value.
  // With allowRelocation (only ever passed true in object mode) a relocatable
  // value is recorded under the current RelocKind, 0 is returned and
  // RelocRecorded becomes true; every evaluation first clears RelocRecorded.
  virtual int32_t Evaluate(std::string_view text, bool allowRelocation) = 0;
  virtual bool RelocRecorded() const = 0;
  virtual void SetRelocRecorded(bool recorded) = 0;
  // While on, the evaluator reads a section name (SCNSTART_LFSR, SCNEND_LFSR).
  virtual void SetSectionNameMode(bool on) = 0;

  // --- Output ---
  // Reports diagnostic `number` (101..179 errors, 201..233 warnings,
  // 301..319 messages) with an optional detail text. Muting in pass 1 and in
  // skipped blocks is the implementation's job.
  virtual void Report(int number, std::string_view detail) = 0;
  // Emits one program word at LocationCounter and advances it (EmitWord:
  // core-width check, listing field, image or object section).
  virtual void EmitWord(int32_t value) = 0;

  // --- Memory-map checks (Warning[219] and [228] when a map is in force) ---
  // `address` is a data address; for ROM, in the unit of MaxProgramAddress.
  virtual void CheckRamAddress(int32_t address) = 0;
  virtual void CheckRomAddress(int32_t address) = 0;
};

}  // namespace halvoren::encode
