// Section directives, EXTERN/GLOBAL, and bank and page selection.
#include "halvoren/directives/sections.h"

#include <array>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/directives/statement_host.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/listing_file.h"
#include "halvoren/encode/selection_words.h"
#include "halvoren/output/object_file.h"

namespace halvoren {
namespace {

// Ties a directive to the section name used when it has no label and to the type bits given to
// OpenSection.
struct SectionDef {
  DirectiveId id;
  const char* defaultName;
  std::uint32_t flags;
};

// CODE and CODE_PACK share name and bits; only the packed flag set in Run differs. ACCESS_OVR
// joins the extra bits of UDATA_ACS and UDATA_OVR: 0x8000 + 0x4000 + 0x80 = 0xC080.
constexpr std::array<SectionDef, 9> kSectionDefs = {{
    {DirectiveId::Code, ".code", 0x20},
    {DirectiveId::CodePack, ".code", 0x20},
    {DirectiveId::Idata, ".idata", 0x40},
    {DirectiveId::IdataAcs, ".idata_acs", 0x8040},
    {DirectiveId::Udata, ".udata", 0x80},
    {DirectiveId::UdataAcs, ".udata_acs", 0x8080},
    {DirectiveId::UdataOvr, ".udata_ovr", 0x4080},
    {DirectiveId::UdataShr, ".udata_shr", 0x2080},
    {DirectiveId::AccessOvr, ".access_ovr", 0xC080},
}};

constexpr int kNotNeeded = 312;
constexpr int kPageselModifiesW = 316;
constexpr int kPageselwUsesBits = 317;

}  // namespace

// Assigning through the SectionCursor base resets only that part of the state; the other members
// keep their values.
void SectionDirectives::StartPass() { static_cast<SectionCursor&>(state_) = {}; }

// Section directives are found in the table and go to OpenSection; the rest are chosen by the
// switch. A true result means the directive belongs here, even if it ended in an error.
bool SectionDirectives::Run(DirectiveId id, const std::string& label, const std::string& operand) {
  for (const SectionDef& def : kSectionDefs) {
    if (def.id != id) continue;
    const Core core = state_.CoreCode;
    bool packed = false;
    // On other cores CODE_PACK still opens a section, but an unpacked one. Outside object mode 160
    // is held back, since OpenSection reports 149 anyway.
    if (id == DirectiveId::CodePack) {
      if (core == Core::Qor18)
        packed = true;
      else if (state_.ObjectMode)
        diag_.Report(160);
    }
    if ((id == DirectiveId::Idata || id == DirectiveId::IdataAcs) && core == Core::Bits12 && state_.ObjectMode) {
      diag_.Report(123, "IDATA");
      return true;
    }
    OpenSection(label, def.defaultName, operand, def.flags, packed);
    return true;
  }
  switch (id) {
    case DirectiveId::Extern: ExternGlobal(operand, sym::kExternal); return true;
    case DirectiveId::Global: ExternGlobal(operand, sym::kGlobal); return true;
    case DirectiveId::Banksel: Banksel(operand); return true;
    case DirectiveId::Bankisel: Bankisel(operand); return true;
    case DirectiveId::Pagesel: Pagesel(operand, false); return true;
    case DirectiveId::Pageselw: Pagesel(operand, true); return true;
    default: return false;
  }
}

// Closes the open section and starts a new one. With an operand the section is absolute at that
// address; without one it starts at 0 and the absolute bit is not added. The old section is closed
// first, before the location counter moves.
void SectionDirectives::OpenSection(const std::string& name, const std::string& defaultName,
                                    const std::string& operand, std::uint32_t flags, bool packed) {
  AssemblerState& s = state_;
  if (!s.ObjectMode) {
    diag_.Report(149);
    return;
  }
  objectFile_.CloseSection();
  const bool bytes = s.AddressUnit == 2;
  if (!operand.empty()) {
    const std::uint32_t address = static_cast<std::uint32_t>(host_.Evaluate(operand));
    flags |= section::kAbsolute;
    // The location counter runs in bytes. Where an address counts words, 0x100 becomes 0x200 here
    // and is halved again for the object file.
    s.LocationCounter = bytes ? address : address * 2;
  } else {
    s.LocationCounter = 0;
  }
  const std::string sectionName = name.empty() ? defaultName : name.substr(0, std::min<std::size_t>(name.size(), kNameLimit));
  objectFile_.StartSection(sectionName, bytes ? s.LocationCounter : s.LocationCounter / 2, flags, packed);
  s.SectionFlags = static_cast<int>(flags);
  listing_.SetLocationText();
}

// The caller has already moved the location counter, so it is set back to `remembered` just for
// closing the old section and then restored.
void SectionDirectives::OpenFixedSection(const std::string& name, std::uint32_t remembered, std::uint32_t address,
                                         std::uint32_t flags) {
  AssemblerState& s = state_;
  const std::uint32_t location = s.LocationCounter;
  s.LocationCounter = remembered;
  objectFile_.CloseSection();
  s.LocationCounter = location;
  objectFile_.StartSection(name, address, flags, false);
}

// The section that was open before is not opened again, and SectionFlags goes back to 0.
void SectionDirectives::CloseFixedSection() {
  objectFile_.CloseSection();
  state_.SectionFlags = 0;
}

void SectionDirectives::ExternGlobal(const std::string& operand, int kind) {
  if (!state_.ObjectMode) {
    diag_.Report(149);
    return;
  }
  host_.DefineSymbolList(operand, kind, false);
  // DefineSymbolList leaves the first symbol's value in the listing field; for EXTERN and GLOBAL
  // it is dropped.
  state_.ListingField.clear();
}

// Emits the words that select the bank of the operand. If the value is known, the encoder writes
// the finished words; if evaluation recorded a relocation, placeholder words are emitted instead.
// Devices with one bank need none and get a message.
void SectionDirectives::Banksel(const std::string& operand) {
  AssemblerState& s = state_;
  encode::EncodeContext& ctx = host_.EncoderContext();
  const int banks = s.Device.bankCount;
  if (banks <= 1) {
    diag_.Report(kNotNeeded);
    return;
  }
  if (!s.ObjectMode) {
    encode::EmitBankselWords(ctx, host_.Evaluate(operand), banks);
    return;
  }
  // The relocation kind must be set before Evaluate, and RelocRecorded is read after it.
  s.PendingReloc = RelocKind::Banksel;
  const std::int32_t value = host_.Evaluate(operand, true);
  if (!s.RelocRecorded) {
    encode::EmitBankselWords(ctx, value, banks);
  } else if (s.CoreCode == Core::Qor18) {
    host_.EmitWord(0x0100);
  } else {
    // The number of zero words depends on core and banks: Bits12 takes two, or three above 4
    // banks; Bits14 takes one, or two above 2 banks; other cores take one.
    host_.EmitWord(0);
    if (s.CoreCode == Core::Bits12 || (s.CoreCode == Core::Bits14 && banks > 2)) host_.EmitWord(0);
    if (s.CoreCode == Core::Bits12 && banks > 4) host_.EmitWord(0);
  }
}

// Works like Banksel, but a relocated operand takes a single zero word on each core that gets this
// far.
void SectionDirectives::Bankisel(const std::string& operand) {
  AssemblerState& s = state_;
  encode::EncodeContext& ctx = host_.EncoderContext();
  const Core core = s.CoreCode;
  if (core == Core::Bits12 || core == Core::Qor18 || (core == Core::Bits14 && s.Device.bankCount < 3)) {
    diag_.Report(kNotNeeded);
    return;
  }
  if (!s.ObjectMode) {
    encode::EmitBankiselWords(ctx, host_.Evaluate(operand));
    return;
  }
  s.PendingReloc = RelocKind::Bankisel;
  const std::int32_t value = host_.Evaluate(operand, true);
  if (!s.RelocRecorded)
    encode::EmitBankiselWords(ctx, value);
  else
    host_.EmitWord(0);
}

// Emits the words that select the program page of the operand. The core and `withW` first fix the
// relocation kind and page count; then the value is encoded directly or, if relocated, zero words
// hold its place.
void SectionDirectives::Pagesel(const std::string& operand, bool withW) {
  AssemblerState& s = state_;
  encode::EncodeContext& ctx = host_.EncoderContext();
  const Core core = s.CoreCode;
  const bool qor17 = core == Core::Qor17a || core == Core::Qor17b;
  int pages = encode::ProgramPageCount(ctx);
  RelocKind kind = qor17 ? RelocKind::PageselW : RelocKind::PageBits;
  if (withW) {
    // Bits12 has PAGESELW done with page bits, and says so. For other cores the page count is
    // fixed at 2, so PAGESELW is not refused there even on a device with one page.
    if (core == Core::Bits12) {
      kind = RelocKind::PageBits;
      if (pages < 2) {
        diag_.Report(kNotNeeded);
        return;
      }
      diag_.Report(kPageselwUsesBits);
    } else {
      kind = RelocKind::PageselW;
      pages = 2;
    }
  } else {
    if (pages <= 1) {
      diag_.Report(kNotNeeded);
      return;
    }
    if (qor17) diag_.Report(kPageselModifiesW);
  }
  if (!s.ObjectMode) {
    encode::EmitPageselWords(ctx, host_.Evaluate(operand), pages, withW);
    return;
  }
  s.PendingReloc = kind;
  const std::int32_t value = host_.Evaluate(operand, true);
  if (!s.RelocRecorded) {
    encode::EmitPageselWords(ctx, value, pages, withW);
    return;
  }
  host_.EmitWord(0);
  // PAGESEL takes a second word on the Qor17 cores or above 2 pages. PAGESELW takes two words
  // except on Bits12 with 2 pages.
  const bool second = withW ? !(core == Core::Bits12 && pages <= 2) : (qor17 || pages > 2);
  if (second) host_.EmitWord(0);
}

}  // namespace halvoren
