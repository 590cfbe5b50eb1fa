#pragma once
// The compiler's name service over the device model: registers, variables,
// bits, pins and configuration fields, and array element names. Successful
// look-ups leave their position in DeviceRecords::FoundRegister. Results are
// 16-bit flags: -1 true, 0 false.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "veldrano/project/device/device_records.h"

namespace veldrano {

// What the look-ups read beside the device model.
struct SymbolLookupContext {
  DeviceRecords& device;
  std::string statementKeyword;  // LineTokens entry 0 of the statement being compiled
  std::string deviceName;        // DeviceName
  long currentLine = 0;          // CurrentLine, for element diagnostics
  // AddError: posts and counts one diagnostic line; unset = not posted.
  std::function<void(const std::string&)> addError;
};

int16_t FindRegisterSymbol(SymbolLookupContext& context, std::string_view name);
int16_t FindRegisterSymbolBase(SymbolLookupContext& context, std::string_view name);
// owner: the register the bit must belong to; empty = any.
int16_t FindBitSymbol(SymbolLookupContext& context, std::string_view name, std::string_view owner);
int16_t FindBitSymbolBase(SymbolLookupContext& context, std::string_view name);
int16_t FindConfigField(DeviceRecords& device, std::string_view name);
// Whether PinFunctionNameList, VariableSymbolList or DeviceSymbolList holds
// the name as a line, compared case-blind.
bool ListsPinFunction(DeviceRecords& device, std::string_view name);
bool ListsVariable(DeviceRecords& device, std::string_view name);
bool ListsDeviceSymbol(DeviceRecords& device, std::string_view name);
// The array's name for an element name; posts the element diagnostics.
std::string ResolveIndexedName(SymbolLookupContext& context, std::string_view elementName);
int16_t IsWordVariable(SymbolLookupContext& context, std::string_view name);
int16_t IsLongVariable(SymbolLookupContext& context, std::string_view name);
int16_t IsDeviceRegister(SymbolLookupContext& context, std::string_view name);
int16_t IsLiteralConstant(std::string_view token);
// flagBits, lowPriority: InterruptFlagBits and InterruptLowPriority (0..45).
int16_t IsLowPriorityInterrupt(std::string_view name, std::span<const std::string> flagBits,
                               std::span<const int16_t> lowPriority);
// interruptTable: InterruptTable (0..100).
int16_t HasInterruptHandler(std::string_view name, std::span<const std::string> interruptTable);

}  // namespace veldrano
