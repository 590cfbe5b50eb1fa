#pragma once
// The fields of the SETUP packet copy REGUSB_Buffer_data, as the request
// routines name them, and the labels of the standard-request routine.
#include <string>

namespace veldrano::compiler {

struct Compiler;

namespace setup_field {
inline constexpr const char* kRequestType = "REGUSB_Buffer_data+0x00";  // bmRequestType
inline constexpr const char* kRequest = "REGUSB_Buffer_data+0x01";      // bRequest
inline constexpr const char* kValueLow = "REGUSB_Buffer_data+2";        // wValue
inline constexpr const char* kValueHigh = "REGUSB_Buffer_data+3";
// wValue high as the class requests write it: the report type, the idle rate.
inline constexpr const char* kClassValueHigh = "REGUSB_Buffer_data+0x03";
inline constexpr const char* kIndexLow = "REGUSB_Buffer_data+0x04";     // wIndex
inline constexpr const char* kLengthLow = "REGUSB_Buffer_data+6";       // wLength
inline constexpr const char* kLengthHigh = "REGUSB_Buffer_data+7";
}  // namespace setup_field

// "LABEL_USB_STDR_" followed by `n`.
inline std::string StandardRequestLabel(const std::string& n) { return "LABEL_USB_STDR_" + n; }

// The refusal every standard request jumps to: stall endpoint 0.
inline const std::string kStandardRefusal = StandardRequestLabel("45");

// The GET_DESCRIPTOR block of the standard-request routine, from its label
// LABEL_USB_STDR_40 to its last exit; a mismatch goes to LABEL_USB_STDR_41.
void EmitGetDescriptorBlock(Compiler& c);

}  // namespace veldrano::compiler
