#pragma once
// Scans over the whole source before the skeleton is written.
namespace veldrano::compiler {

struct Compiler;

// Fills InterruptTable: the port-change flag of the COUNT counters (entry 0),
// USB_Service, every SUB name and the timer flag of ON TIMER. A second
// handler of the same name is an error and ends the scan.
void BuildInterruptTable(Compiler& c);

// Copies the editor's lines into SourceLines, notes DECASC and DECBCD, and
// compiles the DIM statements (and FUNCTION result variables) widest first:
// LONG, then WORD, then the rest.
void AllocateVariablesByWidth(Compiler& c);

}  // namespace veldrano::compiler
