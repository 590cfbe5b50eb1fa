#pragma once
// Which interrupt context copies a program needs. The declarations of the
// run-time registers and the interrupt section read the same plan, so every
// copy the vectors save or restore is declared, and none is declared unused.
#include <array>
#include <string>
#include <vector>

#include "veldrano/project/model/compiler_records.h"

namespace veldrano::compiler {

struct Compiler;

struct InterruptContext {
  bool qor18 = false;
  bool high = false;  // "High_Int" saves and restores (AnyInterruptEnabled)
  bool low = false;   // "Low_Int" is written (IPEN and AnyLowPriority)
  bool fsr = false;   // the 14-bit core's FSR is saved (device has FSR)
  std::array<bool, 3> fsrPairs{};  // FSR0L/H, FSR1L/H, FSR2L/H (device has the low byte)
  // The high routine saves WREG1..WREG4, TABREG, the run-time shared
  // registers and the FSR pairs; not when it serves the counters' handler
  // alone, which changes none of them.
  bool highSavesWork = true;
  // Bytes of WREG1..WREG4 and their copies: the declared width of WREG1, or
  // the width the feature flags ask for while WREG1 is not declared.
  int workBytes = 1;
  // The registers besides WREG1..WREG4 and TABREG that a routine's code and
  // the code it interrupts both use, the high routine's and the low
  // routine's: the run-time registers (SharedRuntimeRegisters), then the
  // device registers the written program showed (Compiler::handlerContext).
  std::vector<std::string> shared;
  std::vector<std::string> sharedLow;
  // The result bits each routine gives back (Compiler::handlerContext), of
  // the device's bits; each has a copy of its byte.
  std::vector<std::string> givenBack = {};
  std::vector<std::string> givenBackLow = {};
};

// Whether the routine of that priority calls the handler in the slot of the
// interrupt table.
bool RoutineServes(Compiler& c, std::size_t slot, bool low);

// Whether the priority's routine, by its copies' suffix, saves WREG1..WREG4,
// TABREG and the FSR pairs.
bool SavesWork(const InterruptContext& plan, const std::string& suffix);

// The shared registers of one priority, by its copies' suffix.
const std::vector<std::string>& SharedOf(const InterruptContext& plan, const std::string& suffix);

// The result bits of one priority, by its copies' suffix.
const std::vector<std::string>& GivenBackOf(const InterruptContext& plan, const std::string& suffix);

// The copy of the byte that holds a given-back bit, for one priority.
std::string GivenBackCopy(const std::string& bit, const std::string& suffix);

// Run-time byte registers that the array access and the long multiply and
// divide use, in declaration order: WGlobal and StatusA with arrays, BCount
// with 24-bit values. The interrupt routines save and restore each of them.
std::vector<std::string> SharedRuntimeRegisters(const FeatureUse& use);

InterruptContext PlanInterruptContext(Compiler& c);

// "" for the high-priority copies, "_Low" for the low-priority ones.
inline constexpr const char* kHighSuffix = "";
inline constexpr const char* kLowSuffix = "_Low";

// One context copy of one priority.
struct ContextRegister {
  std::string name;
  bool vectorReached;  // written by the vector before any bank selection
};

// The single-byte copies (W, STATUS, PCLATH, FSR, BSR, the FSR pairs) that
// the plan needs for one priority, in declaration order; none when that
// priority's routine is not written.
std::vector<ContextRegister> ContextCopies(const InterruptContext& plan, const std::string& suffix);

// Places the context copies that the vectors write before any bank selection
// where that code reaches them: the access RAM on 18-series devices; on the
// other cores the RAM shared by all banks, or bank 0 for the copies written
// after STATUS is cleared (and for W's copy on a device with one bank).
// Returns the copies that find no such place, for the compile to refuse.
std::vector<std::string> PlaceVectorContext(Compiler& c, const InterruptContext& plan);

}  // namespace veldrano::compiler
