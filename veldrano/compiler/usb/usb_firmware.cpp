#include "veldrano/compiler/usb/usb_firmware.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/usb/usb_descriptor_tables.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

// The routines in the order they stand in the program.
constexpr void (*kRoutines[])(Compiler&) = {
    EmitHidInit,        EmitUsbService,     EmitSetupToken,     EmitStandardRequests,
    EmitClassRequests,  EmitVendorRequests, EmitInToken,        EmitOutToken,
    EmitSendDescriptor, EmitUsbReceive,     EmitUsbSend,
};

// Descriptor: W := the table byte at LABEL_Descriptor_Start + REGUSB_Ptr.
void EmitDescriptorFetch(Compiler& c) {
  c.out.Line("Descriptor");
  c.out.Line("        Get@Db LABEL_Descriptor_Start,REGUSB_Ptr");
  c.out.Line(AsmInstruction("Return", ""));
}

}  // namespace

void GenerateUsbHidFirmware(Compiler& c) {
  EmitDescriptorFetch(c);
  WriteUsbDescriptorTables(c);
  for (auto emit : kRoutines) emit(c);
}

}  // namespace veldrano::compiler
