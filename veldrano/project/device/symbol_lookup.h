#pragma once
// The compiler's name service over the device model: registers, variables,
// bits, pins and configuration fields, and array element names. Successful
// look-ups leave their position in DeviceRecords::FoundRegister. Results are
// bools.
#include <cstdint>
#include <functional>
#include <set>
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
  // Element names being resolved, one inside the index of another.
  int elementDepth = 0;
  // The elements the statement has judged: each is judged, and refused, once
  // however often it is looked up. Unset: every look-up judges.
  std::set<std::string>* judgedElements = nullptr;
};

// Element names nest at most this deep (x(i(j(k))) is three); a deeper index
// is refused and not looked into.
inline constexpr int kElementNestingLimit = 3;

bool FindRegisterSymbol(SymbolLookupContext& context, std::string_view name);
bool FindRegisterSymbolBase(SymbolLookupContext& context, std::string_view name);
// owner: the register the bit must belong to; empty = any.
bool FindBitSymbol(SymbolLookupContext& context, std::string_view name, std::string_view owner);
// A bit by a register's own bit name only; a pin function of that name is not it.
bool FindRegisterBitSymbol(SymbolLookupContext& context, std::string_view name);
bool FindBitSymbolBase(SymbolLookupContext& context, std::string_view name);
// Whether a bit goes by the name (any case): its BitName, or the device's own
// name of a pin that DIM named.
bool BitCalled(const RegisterMapCell& cell, std::string_view name);
bool FindConfigField(DeviceRecords& device, std::string_view name);
// Whether PinFunctionNameList, VariableSymbolList or DeviceSymbolList holds
// the name as a line, compared case-blind.
bool ListsPinFunction(DeviceRecords& device, std::string_view name);
bool ListsVariable(DeviceRecords& device, std::string_view name);
bool ListsDeviceSymbol(DeviceRecords& device, std::string_view name);
// The spelling of the name as the symbol lists hold it (the device's or the
// declaration's), for the first line that equals it case-blind; empty when
// no line does.
std::string ListedSpelling(DeviceRecords& device, std::string_view name);
// The array's name for an element name; posts the element diagnostics.
std::string ResolveIndexedName(SymbolLookupContext& context, std::string_view elementName);
bool IsWordVariable(SymbolLookupContext& context, std::string_view name);
bool IsLongVariable(SymbolLookupContext& context, std::string_view name);
bool IsDeviceRegister(SymbolLookupContext& context, std::string_view name);
// flagBits, lowPriority: InterruptFlagBits and InterruptLowPriority (0..45).
bool IsLowPriorityInterrupt(std::string_view name, std::span<const std::string> flagBits,
                               std::span<const int16_t> lowPriority);
// interruptTable: InterruptTable (0..100); the name in any case.
bool HasInterruptHandler(std::string_view name, std::span<const std::string> interruptTable);

}  // namespace veldrano
