#pragma once
// The names of the USB module's buffer descriptors of endpoints 0 and 1
// (BD0OST .. BD1IAH from 0x400) and of the firmware's endpoint buffer area
// (REGUSB_Buffer from 0x500), entered in the register map like variables.
#include <cstdint>
#include <string>

#include "veldrano/project/device/device_records.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano::compiler {

// Bytes of the endpoint buffer area: the EP0 OUT and IN buffers, then the
// endpoint-1 OUT and IN buffers.
int32_t UsbBufferAreaBytes(const UsbSettings& usb);

// Names `bytes` cells from the data address `address` with `name`: bank =
// address / bank size, offset the rest. More than one byte makes the name an
// array over all of them. Cells beyond the bank's free range are left unnamed.
void DefineBankedSymbol(DeviceRecords& device, const std::string& name, int32_t address, int32_t bytes = 1);

// The 16 descriptor names and REGUSB_Buffer (its first byte), at every
// load of a device with the USB module.
void DefineUsbBufferSymbols(DeviceRecords& device);

// The whole buffer area named REGUSB_Buffer, so that no variable lands on
// it; for a build with USB enabled, before any variable is placed.
void ReserveUsbBufferArea(DeviceRecords& device, const UsbSettings& usb);

}  // namespace veldrano::compiler
