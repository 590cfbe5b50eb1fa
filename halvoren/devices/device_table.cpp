/*
 * Holds the built-in table of processors and answers lookups by name. A name is first brought to
 * the table's spelling, in capitals and without the family word, and is then compared with the
 * rows one after another. The table is a compile-time constant, so the pointers and the span
 * handed out stay valid for the whole run, and the functions can be called in any order. Word
 * width and EEPROM start depend on the core alone and are asked for by core, not by device.
 */
#include "halvoren/devices/device_table.h"

#include <array>

namespace halvoren {
namespace {

// Identification (unique within a core): the device-ID value from the chip maker's programming documents
// with the revision bits clear; devices without a device-ID word carry our own
// numbers, which have non-zero low bits and so never clash with a device ID.
//
// Columns: designation, listed, identification, core, highest program address,
// highest file register, banks, EEPROM size - 1, access split, extended,
// several config words, CONFIG only, LFSR erratum, generic 18-series.
constexpr std::array kDevices{
    // 12-bit core
    DeviceDef{"10F200", true, 0x0001, 1, 0x00FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"10F202", true, 0x0002, 1, 0x01FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"10F204", true, 0x0003, 1, 0x00FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"10F206", true, 0x0004, 1, 0x01FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"10F220", true, 0x0005, 1, 0x00FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"10F222", true, 0x0006, 1, 0x01FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"12F508", true, 0x0007, 1, 0x01FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"12F509", true, 0x0008, 1, 0x03FF, 0x1F, 2, 0, 0, false, false, false, false, false},
    DeviceDef{"12F510", true, 0x0009, 1, 0x03FF, 0x1F, 2, 0, 0, false, false, false, false, false},
    DeviceDef{"16F505", true, 0x000A, 1, 0x03FF, 0x1F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F506", true, 0x000B, 1, 0x03FF, 0x1F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F54", true, 0x000C, 1, 0x01FF, 0x1F, 1, 0, 0, false, false, false, false, false},
    DeviceDef{"16F57", true, 0x000D, 1, 0x07FF, 0x1F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F59", true, 0x000E, 1, 0x07FF, 0x1F, 8, 0, 0, false, false, false, false, false},
    // 14-bit core
    DeviceDef{"12F629", true, 0x0F80, 2, 0x03FF, 0x7F, 2, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"12F675", true, 0x0FC0, 2, 0x03FF, 0x7F, 2, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"12F683", true, 0x0460, 2, 0x07FF, 0x7F, 2, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F84A", true, 0x0560, 2, 0x03FF, 0x4F, 2, 0x3F, 0, false, false, false, false, false},
    DeviceDef{"16F627A", true, 0x1040, 2, 0x03FF, 0x7F, 4, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"16F628A", true, 0x1060, 2, 0x07FF, 0x7F, 4, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"16F648A", true, 0x1100, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F73", true, 0x0600, 2, 0x0FFF, 0x7F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F74", true, 0x0620, 2, 0x0FFF, 0x7F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F76", true, 0x0640, 2, 0x1FFF, 0x7F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F77", true, 0x0660, 2, 0x1FFF, 0x7F, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"16F818", true, 0x04C0, 2, 0x03FF, 0x7F, 4, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"16F819", true, 0x04E0, 2, 0x07FF, 0x7F, 4, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F87", true, 0x0720, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    DeviceDef{"16F88", true, 0x0760, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    DeviceDef{"16F873A", true, 0x0E40, 2, 0x0FFF, 0x7F, 4, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"16F874A", true, 0x0E60, 2, 0x0FFF, 0x7F, 4, 0x7F, 0, false, false, false, false, false},
    DeviceDef{"16F876A", true, 0x0E00, 2, 0x1FFF, 0x7F, 4, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F877A", true, 0x0E20, 2, 0x1FFF, 0x7F, 4, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F690", true, 0x1400, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, false, false, false, false},
    DeviceDef{"16F882", true, 0x2000, 2, 0x07FF, 0x7F, 4, 0x7F, 0, false, true, false, false, false},
    DeviceDef{"16F883", true, 0x2020, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    DeviceDef{"16F884", true, 0x2040, 2, 0x0FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    DeviceDef{"16F886", true, 0x2060, 2, 0x1FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    DeviceDef{"16F887", true, 0x2080, 2, 0x1FFF, 0x7F, 4, 0xFF, 0, false, true, false, false, false},
    // QOR17 cores: program words, and peripheral banks (4 on the 17C4x, 8 on the
    // 17C75x, 9 on the 17C76x); no device-ID word, so the numbers are ours.
    // The 17C42 lacks the multiplier and the general-purpose RAM banks (core 3).
    DeviceDef{"17C42", true, 0x1701, 3, 0x07FF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17C42A", true, 0x1703, 4, 0x07FF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17CR42", true, 0x1705, 4, 0x07FF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17C43", true, 0x1707, 4, 0x0FFF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17CR43", true, 0x1709, 4, 0x0FFF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17C44", true, 0x170B, 4, 0x1FFF, 0xFF, 4, 0, 0, false, false, false, false, false},
    DeviceDef{"17C752", true, 0x170D, 4, 0x1FFF, 0xFF, 8, 0, 0, false, false, false, false, false},
    DeviceDef{"17C756", true, 0x170F, 4, 0x3FFF, 0xFF, 8, 0, 0, false, false, false, false, false},
    DeviceDef{"17C756A", true, 0x1711, 4, 0x3FFF, 0xFF, 8, 0, 0, false, false, false, false, false},
    DeviceDef{"17C762", true, 0x1713, 4, 0x1FFF, 0xFF, 9, 0, 0, false, false, false, false, false},
    DeviceDef{"17C766", true, 0x1715, 4, 0x3FFF, 0xFF, 9, 0, 0, false, false, false, false, false},
    // QOR18 core
    DeviceDef{"18F242", true, 0x0480, 7, 0x3FFF, 0xFF, 16, 0xFF, 0x7F, false, true, false, true, false},
    DeviceDef{"18F252", true, 0x0400, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x7F, false, true, false, true, false},
    DeviceDef{"18F442", true, 0x04A0, 7, 0x3FFF, 0xFF, 16, 0xFF, 0x7F, false, true, false, true, false},
    DeviceDef{"18F452", true, 0x0420, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x7F, false, true, false, true, false},
    DeviceDef{"18F2420", true, 0x1140, 7, 0x3FFF, 0xFF, 16, 0xFF, 0x7F, true, true, false, false, false},
    DeviceDef{"18F2520", true, 0x1100, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x7F, true, true, false, false, false},
    DeviceDef{"18F4420", true, 0x10C0, 7, 0x3FFF, 0xFF, 16, 0xFF, 0x7F, true, true, false, false, false},
    DeviceDef{"18F4520", true, 0x1080, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x7F, true, true, false, false, false},
    DeviceDef{"18F2455", true, 0x1260, 7, 0x5FFF, 0xFF, 16, 0xFF, 0x5F, true, true, false, false, false},
    DeviceDef{"18F2550", true, 0x1240, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x5F, true, true, false, false, false},
    DeviceDef{"18F4455", true, 0x1220, 7, 0x5FFF, 0xFF, 16, 0xFF, 0x5F, true, true, false, false, false},
    DeviceDef{"18F4550", true, 0x1200, 7, 0x7FFF, 0xFF, 16, 0xFF, 0x5F, true, true, false, false, false},
    DeviceDef{"18F4620", true, 0x0C00, 7, 0xFFFF, 0xFF, 16, 0x3FF, 0x7F, true, true, false, false, false},
    // Generic 18-series entry: any device of the core, full address space.
    DeviceDef{"18FXXX", false, 0x001F, 7, 0x1FFFFF, 0xFF, 16, 0x3FF, 0x7F, true, true, false, false, true},
};

// Written in capitals because it is compared after the name has been raised to capitals.
constexpr std::string_view kFamilyWord = "QOR";
// Counted after the family word is dropped: QOR16F877A has ten characters but leaves 16F877A with
// seven. The longest designations in the table have seven, so no row is cut off; a new row of more
// than eight could not be found until this is raised.
constexpr std::size_t kDesignationLimit = 8;

}  // namespace

// A view of the table itself, not a copy, in table order. It includes the generic row, which
// ListedDevices leaves out.
std::span<const DeviceDef> DeviceTable() { return kDevices; }

// Only a to z are changed, so the result does not depend on the locale. "qor18f452" becomes
// "QOR18F452" and then "18F452". Blanks are not trimmed, so a name with a leading space matches no
// row.
std::string NormaliseProcessorName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The size test is strict, so a bare "qor" stays "QOR" instead of becoming empty. The word is
  // dropped once only: "QORQOR18F452" leaves "QOR18F452", which has nine characters and is over
  // the limit in FindDevice.
  if (upper.size() > kFamilyWord.size() && upper.starts_with(kFamilyWord)) upper.erase(0, kFamilyWord.size());
  return upper;
}

// The result points into the constant table, so the caller must not free it; nullptr means no such
// device. The match is on the whole name: "18f452" and "QOR18F452" reach the same row, while
// "18F45" reaches none.
const DeviceDef* FindDevice(std::string_view name) {
  std::string normalised = NormaliseProcessorName(name);
  // The length is taken from the normalised name, so the family word does not count against the
  // limit.
  if (normalised.empty() || normalised.size() > kDesignationLimit) return nullptr;
  // The first match wins, so designations must be unique: a second row of the same name could not
  // be reached from here.
  for (const DeviceDef& device : kDevices)
    if (device.designation == normalised) return &device;
  return nullptr;
}

// Names come in table order, without the family word, and each can be given back to FindDevice.
std::vector<std::string> ListedDevices() {
  std::vector<std::string> names;
  // Only the generic row is unlisted, so it is missing from this list although FindDevice still
  // finds it.
  for (const DeviceDef& device : kDevices)
    if (device.listed) names.emplace_back(device.designation);
  return names;
}

// Gives 8 for Qor18, whose program memory is byte-addressed, although its word mask is 0xFFFF;
// None gives 8 as well. The core indexes the fact table directly, so it must be one of the
// enumerators, as CoreOfCode ensures.
int WordWidth(Core core) { return InfoOf(core).wordBits; }

// Every core but Qor18 gets 0x2100, even None and cores whose devices have no EEPROM, so the
// address does not show that there is any. The row holds the size less one, which makes the last
// address a plain sum: 0x2100 + 0x3F = 0x213F for the 16F84A, 0xF00000 + 0x3FF = 0xF003FF for the
// 18F4620.
uint32_t EepromStart(Core core) { return core == Core::Qor18 ? 0xF00000u : 0x2100u; }

// Looks at the last character alone and not at the table: among the rows only 18FXXX ends in X,
// but an unknown name ending in X counts too. A small x does not, so a name as typed must be
// normalised first. The test for empty comes first because back() on an empty view is undefined.
bool IsGenericDesignation(std::string_view designation) {
  return !designation.empty() && designation.back() == 'X';
}

}  // namespace halvoren
