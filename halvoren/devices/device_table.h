#pragma once
// The assembler's compiled-in table of the devices it can assemble for, and
// the name lookup behind processor selection (/p option, PROCESSOR, LIST P=).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/devices/core.h"

namespace halvoren {


struct DeviceDef {
  std::string_view designation;  // upper case, without the family word, at most 8 characters
  bool listed;                   // offered in the dialog's processor list
  uint16_t identification;       // written into the object and symbolic-debug files
  uint8_t core;                  // a Core code: 1 12-bit, 2 14-bit, 3/4 QOR17, 5/6 no instructions, 7 QOR18
  int32_t maxProgramAddress;     // in words on cores 1 to 6, in bytes on core 7
  int32_t maxFileRegister;       // highest bank-relative file register address
  uint8_t banks;                 // number of data banks
  int32_t eepromSizeMinus1;      // 0 = no data EEPROM
  uint8_t accessSplit;           // last access-bank address of bank 0 (core 7), else 0
  bool extendedAvailable;        // extended instruction set (core 7)
  bool severalConfigWords;       // __CONFIG takes a configuration address
  bool configDirectiveOnly;      // __CONFIG not supported, only CONFIG
  bool lfsrErratum;              // early device whose LFSR instruction is faulty
  bool generic18;                // the generic 18-series entry
};

// Every row, in search order.
std::span<const DeviceDef> DeviceTable();

// The name as selection uses it: upper case, and a leading family word "QOR"
// removed when the name is longer than 3 characters.
std::string NormaliseProcessorName(std::string_view name);

// The row whose designation equals the normalised name exactly; nullptr when
// there is none (also for names longer than 8 characters).
const DeviceDef* FindDevice(std::string_view name);

// Designations of the listed rows in table order.
std::vector<std::string> ListedDevices();

// Program word width in bits: 12 on core 1, 14 on core 2, 16 on cores 3, 4, 6, else 8.
int WordWidth(Core core);

// Start of the data EEPROM in program addresses: 0xF00000 on core 7, else word 0x2100.
uint32_t EepromStart(Core core);

// Whether the designation ends in "X" (a generic entry standing for a group).
bool IsGenericDesignation(std::string_view designation);

}  // namespace halvoren
