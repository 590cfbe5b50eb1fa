#pragma once
// The Compile command: one BASIC source from the BASIC editor to one
// assembler program in the assembler text.
#include <cstdint>

#include "veldrano/compiler/checks/prepasses.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::compiler {

struct Compiler;

enum class CompileOutcome {
  Completed,  // ran to the totals; the error count decides about the assembler
  Stopped,    // ended early; no totals
};

// Failed: a failure inside the compile ended it (posted as an error).
enum class StopReason { None, MarkedUnsaved, NoDevice, SaveCancelled, DeviceLoadFailed, SkeletonFailed, Aborted, Failed };

struct CompileResult {
  CompileOutcome outcome = CompileOutcome::Stopped;
  StopReason reason = StopReason::None;
  int64_t errorCount = 0;    // ErrorCount, the closing total line included
  int64_t messageCount = 0;  // MessageCount, likewise
};

// markOnly only marks the document unsaved and returns; every build passes false.
// No exception leaves it.
// The assembler runs only for Completed with errorCount below 2.
CompileResult CompileProject(Compiler& c, bool markOnly = false);

// The compile's pre-scan: reads the editor's lines into SourceLines and their
// declarations, builds the interrupt table and places the compile's own
// registers, so the RAM is as the program's DIM lines find it.
SourceDeclarations PlaceRuntimeRegisters(Compiler& c);

// The project checks that depend on no source line; findings through
// AddError, a port-change flag that no pin raises through AddMessage.
void CheckProjectBeforeCompile(Compiler& c);
// The settings the program's skeleton is written from: the configuration
// words and the RC5 routines' waits; run just before the skeleton.
void CheckSkeletonSettings(Compiler& c);

// The LCD page leaves a pin it needs empty: the project check's error.
bool LcdPinsIncomplete(const ProjectModel& m);

// Each interrupt ticked in the project whose flag no entry of InterruptTable
// handles (a SUB, ON TIMER, the COUNT counters, the USB firmware) is an error
// naming the flag: the start-up code enables it, and nothing would clear it.
// Runs after BuildInterruptTable.
void CheckInterruptHandlers(Compiler& c);

// A software USART receive that the program calls beside an interrupt whose
// whole service is longer than the receive takes: one error at the first
// such call, naming the rate. Runs on the finished program.
void CheckSoftReceiveBesideInterrupts(Compiler& c);

}  // namespace veldrano::compiler
