// The generated program's own RAM, declared through synthetic DIM statements
// before the program's variables.
#include "veldrano/compiler/skeleton/runtime_registers.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/count_routine.h"
#include "veldrano/compiler/plans/setup_pages.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/skeleton/context_registers.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/core/usb_buffer_symbols.h"

namespace veldrano::compiler {
namespace {

// The compiler, with the DIM compile the driver passed.
struct OwnDeclarer {
  Compiler& c;
  DimDeclarer declare;
};

constexpr const char* kUsbBytes[] = {"REGUSB_Flags",   "REGUSB_Config",   "REGUSB_Status", "REGUSB_Protocol",
                                     "REGUSB_Idle_rate", "REGUSB_Req",    "REGUSB_Address", "REGUSB_Ptr",
                                     "REGUSB_Byte_left", "REGUSB_packet", "REGUSB_USTAT",  "REGUSB_USWSTAT",
                                     "REGUSB_RepType"};
constexpr const char* kGlcdBytes[] = {"GLCD_X0",  "GLCD_X1",   "GLCD_Y0",   "GLCD_Y1",     "GLCDLIN",    "GLCDCOL",
                                      "GLCDLIN_w", "GLCDCOL_w", "TBLPTRH_APP", "TBLPTRU_APP", "TBLPTRL_APP"};
constexpr const char* kGlcdWords[] = {"GLCDREG", "GLCDREG1", "GLCDREG2", "GLCDREG3", "GLCDREG4", "GLCDREG5"};
constexpr const char* kI2cRegisters[] = {"WREG_I2C_DFSRH",  "WREG_I2C_DFSR",   "WREG_I2C_DEVadd",
                                         "WREG_I2C_STATUS", "WREG_I2C_TxWrRd", "WREG_I2C_TxWrWR",
                                         "WREG_I2C_RxWrRd", "WREG_I2C_RxWrWr"};

// One DIM of the compiler's own: name AS type, or name AS register bit for an
// alias, through the declarer the compile passes.
void Dim(const OwnDeclarer& dim, const std::string& name, const std::string& type, const std::string& bit = {}) {
  dim.declare(dim.c, {"DIM", name, "AS", type, bit});
}

// A feature's register, listed before it is declared so that the work
// registers can take the width of the widest one.
struct RuntimeDim {
  std::string name;
  std::string type;
  std::string bit;
};

class RuntimeDims {
 public:
  void Add(const std::string& name, const std::string& type, const std::string& bit = {}) {
    dims_.push_back({name, type, bit});
  }
  void DeclareAll(const OwnDeclarer& dim) const {
    for (const RuntimeDim& d : dims_) Dim(dim, d.name, d.type, d.bit);
  }
  bool Has(const char* type) const {
    return std::any_of(dims_.begin(), dims_.end(), [type](const RuntimeDim& d) { return d.type == type; });
  }

 private:
  std::vector<RuntimeDim> dims_;
};

// A buffer size of 0 still declares one byte rather than a negative index.
std::string ArrayName(const std::string& name, int highestIndex) {
  return name + "(" + std::to_string(std::max(highestIndex, 0)) + ")";
}

bool HasRegister(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return FindRegisterSymbol(lookup, name);
}

bool IsRegisterOfDevice(Compiler& c, const char* name) {
  SymbolLookupContext lookup = c.Lookup();
  return IsDeviceRegister(lookup, name);
}

bool AnyMotor(const ProjectModel& m) {
  return std::any_of(m.Mot.begin(), m.Mot.end(), [](const MotorSettings& s) { return s.InUse(); });
}

bool AnyCounter(const ProjectModel& m) {
  return std::any_of(m.CounterSettings.begin(), m.CounterSettings.end(),
                     [](const CounterConfig& s) { return s.ENABLE == 1; });
}

const char* WidthWord(int bytes) { return bytes >= 3 ? "LONG" : bytes == 2 ? "WORD" : "BYTE"; }

// Phase 1: the settings the device cannot serve and the widths and interrupt
// use that the routines of the project's features ask for.
void SettleFeatureFlags(Compiler& c) {
  ProjectModel& m = c.model;
  FeatureUse& use = c.records.FeatureUse;
  // USB only on a chip with the module: HID is refused with its page off.
  if (!IsQor18Device(m.DeviceName) || !HasRegister(c, "UCFG")) m.UsbSettings.Enabled = false;
  if (HasRegister(c, "uie") && m.UsbSettings.Interrupt && m.UsbSettings.Enabled)
    m.AnyInterruptEnabled = true;
  if (!HasRegister(c, "ADCON0")) m.GP2.Enable = false;
  if (m.Mm53200Settings.Bit53200 > 8 && m.Mm53200Settings.Abi53200) use.UsesWordVariables = true;
  if (m.Rc5.Enabled || m.GP2.Enable) use.UsesWordVariables = true;
  if (m.SSp.IC2Enable == 1 && m.SSp.IC28Bit > 0) use.UsesWordVariables = true;
  if (AnyMotor(m)) use.UsesWordVariables = true;
  if (AnyCounter(m)) m.AnyInterruptEnabled = true;
  if (m.GLcd.Enable) use.UsesWordVariables = true;
}

// The one rule of the work registers' width: the widest of the program's
// variables, of what the features' routines ask for and of every register a
// feature declares. A wider register declared after WREG1..WREG4 would set
// the flags that choose the routines' width too late for the registers.
void WidenToFeatureRegisters(FeatureUse& use, std::initializer_list<const RuntimeDims*> lists) {
  for (const RuntimeDims* dims : lists) {
    if (dims->Has("WORD")) use.UsesWordVariables = true;
    if (dims->Has("LONG")) use.UsesLongVariables = true;
  }
}

void DeclareWorkRegisterCopies(const OwnDeclarer& dim, const InterruptContext& plan, const std::string& suffix,
                               const std::string& width) {
  if (SavesWork(plan, suffix))
    for (int n = 1; n <= 4; ++n) Dim(dim, "WREG" + std::to_string(n) + "_temp" + suffix, width);
  for (const std::string& name : SharedOf(plan, suffix)) Dim(dim, name + "_temp" + suffix, "BYTE");
}

// The context copies of one priority that the vectors do not reach first.
void DeclareBankedCopies(const OwnDeclarer& dim, const InterruptContext& plan, const std::string& suffix) {
  for (const ContextRegister& reg : ContextCopies(plan, suffix))
    if (!reg.vectorReached) Dim(dim, reg.name, "BYTE");
}

void ListUsb(RuntimeDims& dims, const UsbSettings& usb) {
  dims.Add("REGUSB_Buffer_desc(3)", "BYTE");
  dims.Add(ArrayName("REGUSB_Buffer_data", usb.Ep0_size - 1), "BYTE");
  for (const char* name : kUsbBytes) dims.Add(name, "BYTE");
  dims.Add(ArrayName("REGUSB_Buffer_Feature", usb.ReportBufferFeature - 1), "BYTE");
  dims.Add(ArrayName("REGUSB_Buffer_IO", std::max(usb.ReportBufferInput, usb.ReportBufferOutput) - 1), "BYTE");
  dims.Add("REGUSB_Buffer_Ctr", "WORD");
  dims.Add("HID_Receive_R", "REGUSB_Flags", "1");
  dims.Add("HID_Send_R", "REGUSB_Flags", "2");
}

// The direction bit of a software I2C pin ("PORTB,3" gives TRISB bit 3).
void ListI2cPinAlias(RuntimeDims& dims, const std::string& name, const SoftI2cPin& pin) {
  dims.Add(name, pin.directionRegister, std::to_string(pin.bit));
}

void ListMssp(RuntimeDims& dims, const SspSettings& ssp) {
  if (ssp.IC2Enable != 1) return;
  if (ssp.SSPmode <= 5) {
    if (ssp.BitAddr == 1) dims.Add("WREG_SPI_ADDR", "BYTE");
    if (ssp.BitAddr == 2) dims.Add("WREG_SPI_ADDR", "WORD");
    dims.Add("WREG_SPI_DATA", "BYTE");
    return;
  }
  dims.Add("WREG_I2C_ADDR", ssp.IC28Bit != 0 ? "WORD" : "BYTE");
  dims.Add("WREG_I2C_DATA", "BYTE");
  dims.Add("WREG_I2C_SSPBUF", "BYTE");
  const std::string mode = "," + std::to_string(ssp.SSPmode) + ",";
  if (std::string(",6,7,14,15,").find(mode) != std::string::npos) {
    for (const char* name : kI2cRegisters) dims.Add(name, "BYTE");
    // The slave's transmit and receive rings: two bytes each.
    dims.Add("WREG_I2C_TxRing", "WORD");
    dims.Add("WREG_I2C_RxRing", "WORD");
  }
}

// The feature registers declared after the work registers and before the
// banked context copies, in declaration order.
RuntimeDims FeatureRegistersFirst(Compiler& c) {
  const ProjectModel& m = c.model;
  RuntimeDims dims;
  if (m.UsbSettings.Enabled) ListUsb(dims, m.UsbSettings);
  if (m.Matrix.Enable)
    for (int n = 0; n < 4; ++n) dims.Add("MatrixByte" + std::to_string(n), "BYTE");
  if (m.GP2.Enable) dims.Add("GP2REG", "WORD");
  // I2C lines on a port the chip lacks were refused before: no aliases of them.
  const std::optional<SoftI2cLines> i2cLines = SoftI2cLinesOf(m.SSp);
  if (!IsRegisterOfDevice(c, "SSPCON2") && m.SSp.IC2Enable == 1 && i2cLines && !LackedPortOf(c, SetUpNeed::Mssp)) {
    ListI2cPinAlias(dims, "SCL_BIT", i2cLines->scl);
    ListI2cPinAlias(dims, "SDA_BIT", i2cLines->sda);
  }
  if (m.SSp.IC2Enable == 1 || c.softI2cRefused) dims.Add("I2C_Error", "BIT");
  if (c.ReceiveReadMarked()) dims.Add(kUnreadMark, "BIT");
  for (int n = 0; n < 3; ++n)
    if (m.Mot[static_cast<std::size_t>(n)].InUse()) dims.Add("WREG_Motor" + std::to_string(n + 1), "BYTE");
  if (AnyMotor(m)) dims.Add("WREG_Motor_Move", "BYTE");
  dims.Add("T0REG", "BYTE");
  // The comparisons of the 12-bit core keep a literal there (it has no SUBLW).
  if (IsTwelveBitCore(c)) dims.Add("CMPREG", "BYTE");
  if (m.Rs232Settings.Cek232) dims.Add("REG232", "BYTE");
  if (m.LcdSettings.Cek5[4] == 1) dims.Add("LCDREG", "BYTE");
  dims.Add("TABREG", "BYTE");
  bool anyCounter = false;
  for (int n = 0; n < 4; ++n) {
    const CounterConfig& counter = m.CounterSettings[static_cast<std::size_t>(n)];
    if (counter.ENABLE != 1) continue;
    anyCounter = true;
    const std::string k = std::to_string(n);
    dims.Add("COUNT" + k, counter.BIT == 2 ? "LONG" : counter.BIT == 1 ? "WORD" : "BYTE");
    dims.Add("CnT_" + k, "BIT");
    dims.Add("CnT_Old" + k, "BIT");
  }
  if (anyCounter) dims.Add(kCounterPortCopy, "BYTE");
  return dims;
}

// The feature registers declared after the banked context copies.
RuntimeDims FeatureRegistersLast(Compiler& c) {
  const ProjectModel& m = c.model;
  RuntimeDims dims;
  // A graphic LCD on a port the chip lacks was refused before: no registers for it.
  if (m.GLcd.Enable && !LackedPortOf(c, SetUpNeed::Glcd)) {
    for (const char* name : kGlcdBytes) dims.Add(name, "BYTE");
    for (const char* name : kGlcdWords) dims.Add(name, "WORD");
    dims.Add("LineBIT", "BIT");
  }
  if (m.Mm53200Settings.Abi53200) {
    const int bits = m.Mm53200Settings.Bit53200;
    dims.Add("REG53200", bits <= 8 ? "BYTE" : bits <= 16 ? "WORD" : "LONG");
  }
  if (m.Rc5.Enabled) {
    dims.Add("RC5_Buffer", "WORD");
    for (const char* name : {"RC5_Code", "RC5_Addr", "RC5_Code_len", "RC5_Addr_len"}) dims.Add(name, "BYTE");
    dims.Add("RC5BitT", "BIT");
    dims.Add("RC5BitR", "BIT");
  }
  if (m.OWire.Enable) {
    dims.Add("OW_IOByte", "BYTE");
    dims.Add("OW_BitCont", "BYTE");
    dims.Add("OW_IOBit", "BIT");
    dims.Add("OW_Poll", "WORD");
    dims.Add("OW_Power", "BYTE");
  }
  ListMssp(dims, m.SSp);
  if (m.DisplaySettings.DispEnable == 1) dims.Add("WREG_Display", "BYTE");
  return dims;
}

}  // namespace

std::vector<std::string> DeclareRuntimeRegisters(Compiler& c, DimDeclarer declare) {
  const OwnDeclarer dim{c, declare};
  ProjectModel& m = c.model;
  SettleFeatureFlags(c);
  // The USB endpoint buffers before any variable can take their RAM.
  if (m.UsbSettings.Enabled && HasRegister(c, "ucfg")) ReserveUsbBufferArea(m.device, m.UsbSettings);
  const RuntimeDims first = FeatureRegistersFirst(c);
  const RuntimeDims last = FeatureRegistersLast(c);
  WidenToFeatureRegisters(c.records.FeatureUse, {&first, &last});
  const FeatureUse& use = c.records.FeatureUse;
  const std::string width = use.UsesLongVariables ? "LONG" : use.UsesWordVariables ? "WORD" : "BYTE";

  // The copies the vectors reach first, before anything else takes shared RAM.
  InterruptContext plan = PlanInterruptContext(c);
  const std::vector<std::string> unplaced = PlaceVectorContext(c, plan);

  for (const std::string& name : SharedRuntimeRegisters(use)) Dim(dim, name, "BYTE");
  for (int n = 1; n <= 4; ++n) Dim(dim, "WREG" + std::to_string(n), width);
  // The copies take the width WREG1 was given.
  plan = PlanInterruptContext(c);
  const std::string copyWidth = WidthWord(plan.workBytes);
  if (plan.high) DeclareWorkRegisterCopies(dim, plan, kHighSuffix, copyWidth);
  if (plan.low) {
    Dim(dim, std::string("TABREG_temp") + kLowSuffix, "BYTE");
    DeclareWorkRegisterCopies(dim, plan, kLowSuffix, copyWidth);
  }
  first.DeclareAll(dim);
  if (plan.high) {
    if (plan.highSavesWork) Dim(dim, "TABREG_temp", "BYTE");
    DeclareBankedCopies(dim, plan, kHighSuffix);
  }
  if (plan.low) DeclareBankedCopies(dim, plan, kLowSuffix);
  last.DeclareAll(dim);
  // The bytes of the result bits the routines give back, now that the bits are placed.
  plan = PlanInterruptContext(c);
  for (const char* suffix : {kHighSuffix, kLowSuffix})
    for (const std::string& bit : GivenBackOf(plan, suffix)) Dim(dim, GivenBackCopy(bit, suffix), "BYTE");
  return unplaced;
}

RuntimeSettingGuard::RuntimeSettingGuard(ProjectModel& model)
    : model_(model), usbEnabled_(model.UsbSettings.Enabled), gp2Enable_(model.GP2.Enable) {}

RuntimeSettingGuard::~RuntimeSettingGuard() {
  model_.UsbSettings.Enabled = usbEnabled_;
  model_.GP2.Enable = gp2Enable_;
}

}  // namespace veldrano::compiler
