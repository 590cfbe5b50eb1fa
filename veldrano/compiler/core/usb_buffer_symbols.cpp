/*
 * Enters names for fixed data addresses into the register map, turning each linear address into a
 * bank and an offset for AllocateByteCell. REGUSB_Buffer starts as one byte, and
 * ReserveUsbBufferArea writes it again over the whole area.
 */
#include "veldrano/compiler/core/usb_buffer_symbols.h"

#include <array>

#include "veldrano/compiler/core/variable_allocation.h"

namespace veldrano::compiler {
namespace {

// The index of a field is its byte offset, so the order matters: BD1IAH lies at 0x400 + 8 + 7 =
// 0x40F.
constexpr std::array<const char*, 8> kDescriptorFields = {"OST", "OBC", "OAL", "OAH", "IST", "IBC", "IAL", "IAH"};
constexpr int32_t kDescriptorBase = 0x400;
constexpr int32_t kDescriptorBytes = 8;
constexpr int32_t kBufferAddress = 0x500;

}  // namespace

int32_t UsbBufferAreaBytes(const UsbSettings& usb) {
  return 2 * int32_t{usb.Ep0_size} + usb.BufferOutput[1] + usb.BufferInput[1];
}

void DefineBankedSymbol(DeviceRecords& device, const std::string& name, int32_t address, int32_t bytes) {
  if (address < 0) return;
  const int32_t size = int32_t{device.BankTopAddress} + 1;
  const int32_t bank = address / size;
  const int32_t offset = address - bank * size;
  // The highest index serves as both run length and array length; a count of 0 still names one
  // byte.
  const int32_t last = bytes > 1 ? bytes - 1 : 0;
  AllocateByteCell(device, bank, offset, last, name, last);
}

void DefineUsbBufferSymbols(DeviceRecords& device) {
  for (int32_t endpoint = 0; endpoint < 2; ++endpoint) {
    const int32_t base = kDescriptorBase + endpoint * kDescriptorBytes;
    for (std::size_t k = 0; k < kDescriptorFields.size(); ++k) {
      DefineBankedSymbol(device, "BD" + std::to_string(endpoint) + kDescriptorFields[k],
                         base + static_cast<int32_t>(k));
    }
  }
  DefineBankedSymbol(device, "REGUSB_Buffer", kBufferAddress);
}

void ReserveUsbBufferArea(DeviceRecords& device, const UsbSettings& usb) {
  DefineBankedSymbol(device, "REGUSB_Buffer", kBufferAddress, UsbBufferAreaBytes(usb));
}

}  // namespace veldrano::compiler
