#pragma once
// The HID statement: INIT, DETACH, ATTACH, RECEIVE and SEND.
namespace veldrano::compiler {

struct Compiler;

void TranslateHidStatement(Compiler& c);

}  // namespace veldrano::compiler
