// Filling the RAM of every device of the data set.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "veldrano/base/runtime_text.h"

#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/compiler/core/variable_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

struct Byte {
  int bank, address;
};

// The parameter is a device name from kDataSet, so each test body runs once for each device listed
// there.
class DeviceRamFill : public ::testing::TestWithParam<const char*> {};
class DevicePinAlias : public ::testing::TestWithParam<const char*> {};

const char* const kDataSet[] = {"10F200", "12F508",  "16F54",  "16F84A",  "16F628A", "16F877A", "12F675",
                                "16F88",  "16F876A", "18F452", "18F4520", "18F4550", "18F2550"};

// A pin as the device's map names it before any DIM: its register, its bit name and its bit
// number.
struct Pin {
  std::string port, name;
  int bit;
};

// The place a bit look-up gives, or (-1, -1, -1) when it finds nothing.
std::tuple<int, int, int> BitPlace(Compiler& c, const std::string& name) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, name, "")) return {-1, -1, -1};
  // The look-up leaves its result in the shared FoundRegister, so the place is copied out before
  // another look-up can replace it.
  const FoundRegister& f = c.model.device.FoundRegister;
  return {f.Bank, f.Address, f.Bit};
}

}  // namespace

// Declares every kind of variable until nothing fits, then checks that each
// byte taken was free RAM before, and that no two taken bytes are one memory
// cell seen through a mirror.
TEST_P(DeviceRamFill, VariablesStayInFreeRamAndNeverShareAMirroredCell) {
  CompileFixture f({}, -1, GetParam());
  Compiler& c = *f.compiler;
  ASSERT_TRUE(LoadCompileDevice(c));
  DeviceRecords& d = f.model->device;
  // This must be a copy: the later comparison needs the names as they were before the first
  // placement.
  const RegisterMap before = d.RegisterMap;
  const int lastBank = d.BankCount;
  const int lastAddress = d.BankTopAddress;

  struct Form {
    VariableType type;
    int32_t bound;
  };
  // The single BYTE and BIT forms can use one-byte gaps that are too short for the wider forms.
  // The check for full RAM at the end depends on them.
  const Form forms[] = {{VariableType::Long, 1}, {VariableType::Long, 0},  {VariableType::Word, 0},
                        {VariableType::Byte, 5}, {VariableType::BitArray, 12}, {VariableType::Byte, 0},
                        {VariableType::Bit, 0}};
  int serial = 0;
  // Another round follows as long as one form found room. Each success takes at least a bit of
  // RAM, so the loop ends.
  for (bool any = true; any;) {
    any = false;
    for (const Form& form : forms) {
      const std::span<const Placement> places =
          form.bound == 0 ? std::span<const Placement>(kScalarPlaces) : std::span<const Placement>(kArrayPlaces);
      c.SetLineTokens({});
      // The serial number rises even when a placement fails, so names stay unique but can skip
      // numbers.
      if (PlaceVariable(c, compiler::testing::Declaration("v" + std::to_string(serial++), form.type, form.bound), places)) any = true;
    }
  }

  std::vector<Byte> taken;
  std::set<int32_t> takenAddresses;
  for (int bank = 0; bank <= lastBank; ++bank) {
    for (int address = 0; address <= lastAddress; ++address) {
      const RegisterMapCell& now = d.RegisterMap(bank, address, 0);
      const RegisterMapCell& was = before(bank, address, 0);
      // A changed name marks a byte taken by the fill. BIT variables that join a holder change
      // nothing here, but their holder was itself named during the fill.
      if (now.RegisterName == was.RegisterName) continue;
      SCOPED_TRACE(std::to_string(bank) + "/" + std::to_string(address));
      EXPECT_EQ(was.RegisterName, "");
      EXPECT_TRUE(was.CellKind == kCellOrdinary || was.CellKind == kCellMirrorFirst ||
                  was.CellKind == kCellAccessRam);
      taken.push_back({bank, address});
      takenAddresses.insert(now.Address);
      EXPECT_EQ(now.Address, bank * (lastAddress + 1) + address);
    }
  }
  ASSERT_FALSE(taken.empty());
  // This needs its own pass after the collection, since a mirror can lie in a bank that the first
  // pass had not reached when it saw the byte.
  for (const Byte& b : taken) {
    SCOPED_TRACE(std::to_string(b.bank) + "/" + std::to_string(b.address));
    for (int32_t mirror : d.RegisterMap(b.bank, b.address, 0).MirrorSlots) {
      // A zero slot is passed over as holding no mirror address.
      if (mirror != 0) {
        EXPECT_EQ(takenAddresses.count(mirror), 0u) << mirror;
      }
    }
  }
  // Full: every free byte of the banks that the byte scan reaches is taken.
  for (int bank = 0; bank <= std::min(lastBank, 15); ++bank) {
    const BankRange& range = d.BankTable[static_cast<std::size_t>(bank)];
    if (range.First == range.Last) continue;
    for (int address = range.First; address <= range.Last; ++address) {
      const RegisterMapCell& cell = d.RegisterMap(bank, address, 0);
      const bool usable = cell.CellKind == kCellOrdinary || cell.CellKind == kCellMirrorFirst ||
                          cell.CellKind == kCellAccessRam;
      EXPECT_FALSE(usable && cell.RegisterName.empty()) << bank << "/" << address;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DataSet, DeviceRamFill, ::testing::ValuesIn(kDataSet));

// Every port pin named by DIM (as DIM led AS PORTB 0 does) is found under
// the new name and under its own, at its own place.
TEST_P(DevicePinAlias, EveryPinKeepsItsOwnNameBesideItsAlias) {
  CompileFixture f({}, -1, GetParam());
  Compiler& c = *f.compiler;
  ASSERT_TRUE(LoadCompileDevice(c));
  const DeviceRecords& d = f.model->device;
  std::vector<Pin> pins;
  std::set<std::string> ports;
  for (int bank = 0; bank <= d.BankCount; ++bank) {
    for (int address = 0; address <= d.BankTopAddress; ++address) {
      const std::string& port = d.RegisterMap(bank, address, 0).RegisterName;
      if (port.rfind("PORT", 0) != 0 && port != "GPIO") continue;
      // A port that appears in several banks is taken only where it is met first, so its pins are
      // not collected twice.
      if (!ports.insert(port).second) continue;
      for (int bit = 0; bit < kBitLimit; ++bit) {
        const std::string& name = d.RegisterMap(bank, address, bit).BitName;
        // A bit named "-" is treated like one without a name.
        if (!name.empty() && name != "-") pins.push_back({port, name, bit});
      }
    }
  }
  ASSERT_GE(pins.size(), 4u);
  std::vector<std::tuple<int, int, int>> places;
  // The places are recorded before the first alias is written, so the later comparisons refer to
  // the untouched map.
  for (const Pin& pin : pins) places.push_back(BitPlace(c, pin.name));
  for (std::size_t i = 0; i < pins.size(); ++i) {
    VariableDeclaration alias = compiler::testing::Declaration("pin" + std::to_string(i), VariableType::PortPin, 0);
    alias.portRegister = pins[i].port;
    alias.portBit = std::to_string(pins[i].bit);
    // PlaceVariable handles a port pin before it looks at the places, so the list passed here has
    // no effect on the result.
    ASSERT_TRUE(PlaceVariable(c, alias, kScalarPlaces)) << pins[i].name;
  }
  for (std::size_t i = 0; i < pins.size(); ++i) {
    SCOPED_TRACE(pins[i].port + " " + pins[i].name);
    // Confirms that the first look-up led to the bit at which the map scan had found the name.
    EXPECT_EQ(std::get<2>(places[i]), pins[i].bit);
    EXPECT_EQ(BitPlace(c, pins[i].name), places[i]);
    // The lower-case spelling must lead to the same place, so the device's name has to stay
    // findable in either case after the alias took over BitName.
    EXPECT_EQ(BitPlace(c, vb::LCase(pins[i].name)), places[i]);
    EXPECT_EQ(BitPlace(c, "pin" + std::to_string(i)), places[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(DataSet, DevicePinAlias, ::testing::ValuesIn(kDataSet));
