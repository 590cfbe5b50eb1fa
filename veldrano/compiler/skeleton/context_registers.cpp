/*
 * Works out what the high and low interrupt routines must save, and places the copies their
 * vectors write first. PlanInterruptContext looks up the device's registers and bits and combines
 * them with the model, the feature flags and c.handlerContext, so these must be filled in before
 * it runs. The other functions read the finished plan and choose the priority by suffix, which
 * keeps declarations and interrupt code in step. PlaceVectorContext then declares part of the
 * copies that ContextCopies lists.
 */
#include "veldrano/compiler/skeleton/context_registers.h"

#include <span>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/handler_flags.h"

namespace veldrano::compiler {
namespace {

// The row is the index into InterruptContext::fsrPairs, so both need the same length and order.
// The low byte's name in column 0 also serves as the test for the pair.
constexpr const char* kFsrPairNames[3][2] = {{"fsr0l", "fsr0h"}, {"fsr1l", "fsr1h"}, {"fsr2l", "fsr2h"}};

bool HasRegister(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}

bool HasBit(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindBitSymbol(lookup, name, "");
}

// A declared WREG1 outranks the feature flags: declared as a byte it gives 1 even when
// UsesLongVariables is set. The flags decide only while it is undeclared, and the long test goes
// first because the wider type must win when both are set.
int WorkBytes(Compiler& c) {
  SymbolLookupContext lookup = c.Lookup();
  if (FindRegisterSymbol(lookup, "WREG1")) {
    if (IsLongVariable(lookup, "WREG1")) return 3;
    if (IsWordVariable(lookup, "WREG1")) return 2;
    return 1;
  }
  const FeatureUse& use = c.records.FeatureUse;
  return use.UsesLongVariables ? 3 : use.UsesWordVariables ? 2 : 1;
}

void AddFsrPairs(std::vector<ContextRegister>& out, const InterruptContext& plan, const std::string& suffix) {
  if (!SavesWork(plan, suffix)) return;
  for (std::size_t n = 0; n < plan.fsrPairs.size(); ++n) {
    if (!plan.fsrPairs[n]) continue;
    out.push_back({std::string(kFsrPairNames[n][0]) + "_temp" + suffix, false});
    out.push_back({std::string(kFsrPairNames[n][1]) + "_temp" + suffix, false});
  }
}

// The high routine calls the counters' handler (slot 0, the port-change
// flag while a counter is on) and no other.
bool ServesCountersAlone(Compiler& c) {
  bool counters = false;
  for (const CounterConfig& counter : c.model.CounterSettings) counters = counters || counter.ENABLE == 1;
  // With no counter enabled the answer is false, which leaves the high routine with its full save.
  if (!counters) return false;
  const std::vector<std::string>& table = c.records.InterruptTable;
  for (std::size_t slot = 1; slot < table.size(); ++slot)
    if (!table[slot].empty() && RoutineServes(c, slot, false)) return false;
  return true;
}

}  // namespace

// A flag marked low priority still goes to the high routine while the project has no low priority
// at all, so its handler is not lost. USB_Service passes there without a device bit if USB is
// enabled; the low routine does require the bit. The slot must lie within the table, since at()
// throws otherwise.
bool RoutineServes(Compiler& c, std::size_t slot, bool low) {
  const std::string& name = c.records.InterruptTable.at(slot);
  if (name.empty()) return false;
  const bool usb = name == "USB_Service" && c.model.UsbSettings.Enabled;
  const bool taken = low ? HasBit(c, name.c_str()) && FlagIsLowPriority(c, name)
                         : (HasBit(c, name.c_str()) || usb) && (!FlagIsLowPriority(c, name) || !c.model.AnyLowPriority);
  return taken && HandlerIsServed(c, slot);
}

bool SavesWork(const InterruptContext& plan, const std::string& suffix) {
  return suffix == kLowSuffix || plan.highSavesWork;
}

InterruptContext PlanInterruptContext(Compiler& c) {
  InterruptContext plan;
  plan.qor18 = IsQor18Device(c.model.DeviceName);
  // A core without interrupt control registers never enters a handler: it
  // gets no interrupt routines and no context copies.
  const bool interrupts = HasRegister(c, "intcon") || HasRegister(c, "intcon1") || HasRegister(c, "intcon2");
  plan.high = c.model.AnyInterruptEnabled && interrupts;
  plan.low = c.model.AnyLowPriority && HasBit(c, "IPEN") && interrupts;
  plan.fsr = !plan.qor18 && HasRegister(c, "fsr");
  for (std::size_t n = 0; n < plan.fsrPairs.size(); ++n) plan.fsrPairs[n] = HasRegister(c, kFsrPairNames[n][0]);
  plan.highSavesWork = !ServesCountersAlone(c);
  plan.workBytes = WorkBytes(c);
  plan.shared = SharedRuntimeRegisters(c.records.FeatureUse);
  // The low list is copied before the high one may be cleared, because the low routine saves these
  // registers in either case. With arrays in use and counters served alone, sharedLow starts with
  // WGlobal and StatusA while shared starts empty.
  plan.sharedLow = plan.shared;
  if (!plan.highSavesWork) plan.shared.clear();
  const HandlerContext& context = c.handlerContext;
  // Added after the clearing, so the registers found in the written program stay in the high list
  // even when highSavesWork is false.
  plan.shared.insert(plan.shared.end(), context.saved.begin(), context.saved.end());
  plan.sharedLow.insert(plan.sharedLow.end(), context.savedLow.begin(), context.savedLow.end());
  for (const std::string& bit : context.givenBack)
    if (plan.high && HasBit(c, bit.c_str())) plan.givenBack.push_back(bit);
  for (const std::string& bit : context.givenBackLow)
    if (plan.low && HasBit(c, bit.c_str())) plan.givenBackLow.push_back(bit);
  return plan;
}

// Returns a reference into the plan, which must outlive its use. Any suffix other than "_Low"
// selects the high list.
const std::vector<std::string>& GivenBackOf(const InterruptContext& plan, const std::string& suffix) {
  return suffix == kLowSuffix ? plan.givenBackLow : plan.givenBack;
}

// Named after the bit and not its byte, so two bits of one byte get separate copies.
std::string GivenBackCopy(const std::string& bit, const std::string& suffix) { return bit + "_temp" + suffix; }

const std::vector<std::string>& SharedOf(const InterruptContext& plan, const std::string& suffix) {
  return suffix == kLowSuffix ? plan.sharedLow : plan.shared;
}

std::vector<std::string> SharedRuntimeRegisters(const FeatureUse& use) {
  std::vector<std::string> out;
  if (use.UsesArrays) out.insert(out.end(), {"WGlobal", "StatusA"});
  if (use.UsesLongVariables) out.push_back("BCount");
  return out;
}

// The order of the list is the order of declaration, and BSR's place in it differs: before the FSR
// pairs for the low routine, after them for the high one. Copies marked false are left out by
// PlaceVectorContext.
std::vector<ContextRegister> ContextCopies(const InterruptContext& plan, const std::string& suffix) {
  const bool low = suffix == kLowSuffix;
  std::vector<ContextRegister> out;
  if (!(low ? plan.low : plan.high)) return out;
  out.push_back({"w_temp" + suffix, true});
  out.push_back({"status_temp" + suffix, true});
  if (!plan.qor18) out.push_back({"pclath_temp" + suffix, true});
  if (plan.fsr) out.push_back({"fsr_temp" + suffix, true});
  if (low && plan.qor18) out.push_back({"BSR_temp" + suffix, false});
  AddFsrPairs(out, plan, suffix);
  if (!low && plan.qor18) out.push_back({"BSR_temp" + suffix, false});
  return out;
}

std::vector<std::string> PlaceVectorContext(Compiler& c, const InterruptContext& plan) {
  std::vector<std::string> unplaced;
  const bool oneBank = c.model.device.BankCount == 0;
  static constexpr Placement kAccess[] = {kAccessRamPlace};
  static constexpr Placement kShared[] = {kSharedRamPlace};
  static constexpr Placement kSharedOrBank0[] = {kSharedRamPlace, kBank0Place};
  for (const char* suffix : {kHighSuffix, kLowSuffix}) {
    for (const ContextRegister& reg : ContextCopies(plan, suffix)) {
      if (!reg.vectorReached) continue;
      // W's copy is written before STATUS is cleared and read after STATUS is
      // restored: any bank may be selected at both points.
      const bool anyBank = reg.name.rfind("w_temp", 0) == 0 && !oneBank;
      const std::span<const Placement> places = plan.qor18 ? std::span<const Placement>(kAccess)
                                                : anyBank  ? std::span<const Placement>(kShared)
                                                           : std::span<const Placement>(kSharedOrBank0);
      const VariableDeclaration declaration{reg.name, VariableType::Byte, 0, {}, "0"};
      // One byte is counted for each copy placed. A failure does not end the loop, so the caller
      // gets the full list of unplaced names at once.
      if (PlaceVariable(c, declaration, places)) {
        ++c.records.DataMemoryUsed;
        continue;
      }
      unplaced.push_back(reg.name);
    }
  }
  return unplaced;
}

}  // namespace veldrano::compiler
