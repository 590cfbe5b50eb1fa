// LABEL_HIDinit: the USB module on with its pull-up and speed, the work
// registers at their start values, the wait for the end of the bus reset and,
// without the USB interrupt, the bus serviced until the device is configured.
#include <string>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/usb/usb_lines.h"
#include "veldrano/compiler/usb/usb_routines.h"

namespace veldrano::compiler {
namespace {

using usb_lines::Op;

// UCFG: on-chip pull-up, full speed or low speed; transceiver on, no ping-pong.
constexpr const char* kFullSpeedConfig = "0x14";
constexpr const char* kLowSpeedConfig = "0x10";

}  // namespace

void EmitHidInit(Compiler& c) {
  const UsbSettings& usb = c.model.UsbSettings;
  c.out.Line("LABEL_HIDinit");
  Op(c, "clrf", "UIE");
  Op(c, "clrf", "UIR");
  Op(c, "movlw", usb.Speed ? kFullSpeedConfig : kLowSpeedConfig);
  Op(c, "movwf", "UCFG");
  Op(c, "movlw", "0x08");
  Op(c, "movwf", "UCON");
  Op(c, "clrf", "REGUSB_Config");
  Op(c, "clrf", "REGUSB_Idle_rate");
  Op(c, "clrf", "REGUSB_USWSTAT");
  Op(c, "movlw", "0x01");
  Op(c, "movwf", "REGUSB_Status");
  Op(c, "movwf", "REGUSB_Protocol");
  Op(c, "movlw", "0xFF");
  Op(c, "movwf", "REGUSB_Req");

  c.out.Line("LABEL_HIDinit_1");
  EmitBitOp(c, BitOp::SkipIfClear, "se0");
  Op(c, "goto", "LABEL_HIDinit_1");

  if (!usb.Interrupt) {
    c.out.Line("LABEL_HIDinit_2");
    Op(c, "call", "LABEL_USB_Service");
    EmitLoadW(c, NamedOperand(c, "REGUSB_USWSTAT"), 0);
    Op(c, "SUBLW", "0x03");
    EmitBitOp(c, BitOp::SkipIfSet, "z");
    Op(c, "GOTO", "LABEL_HIDinit_2");
  }

  EmitClear(c, "REGUSB_Buffer_Feature");
  EmitClear(c, "REGUSB_Buffer_Ctr");
  EmitClear(c, "REGUSB_Buffer_IO");
  Op(c, "movlw", AsmNumber(RegisterValueByName(c, "UIE"), AsmForm::Decimal));
  Op(c, "movwf", "UIE");
  Op(c, "Return");
}

}  // namespace veldrano::compiler
