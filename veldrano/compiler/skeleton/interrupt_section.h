#pragma once
// The parts of the interrupt section: the vector blocks (interrupt_vectors.cpp)
// and the routines "High_Int" and "Low_Int" (context_save.cpp). The section
// counts InterruptEntryCycles and sets HandlerLatencyCycles as it writes.
#include <cstdint>
#include <string>

#include "veldrano/compiler/skeleton/context_registers.h"

namespace veldrano::compiler {

struct Compiler;

// The vector block of one priority. save: the vector saves the context and
// jumps to `routine`; otherwise it holds "        retfie".
void WriteVectorBlock(Compiler& c, const InterruptContext& plan, bool low, bool save);
void WriteHighPriorityRoutine(Compiler& c, const InterruptContext& plan);
void WriteLowPriorityRoutine(Compiler& c, const InterruptContext& plan);

// The flag an entry of InterruptTable handles: its own name, or USBIF for
// the USB service routine.
std::string HandledFlag(const std::string& handler);

// 16-bit addition to InterruptEntryCycles.
void AddEntryCycles(Compiler& c, int cycles);

inline constexpr const char* kHighVectorMarker =
    ";--------list-interrupt-High-Priority--------------------------------------------------";
inline constexpr const char* kLowVectorMarker =
    ";--------list-interrupt-Low-Priority---------------------------------------------------";

}  // namespace veldrano::compiler
