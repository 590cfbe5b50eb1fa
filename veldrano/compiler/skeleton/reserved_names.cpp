// The work-register names that the BASIC editor shows as reserved.
#include <string>
#include <utility>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/skeleton/context_registers.h"
#include "veldrano/compiler/skeleton/runtime_registers.h"
#include "veldrano/compiler/statements/count_routine.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kRc5Names[] = {"RC5_Buffer", "RC5_Code", "RC5_Addr", "RC5_Code_len",
                                     "RC5_Addr_len", "RC5BitR", "RC5BitT"};
// These go into the list for every project, whether or not the feature that uses them is switched
// on.
constexpr const char* kFixedNames[] = {
    "WREG_I2C_DFSRH", "WREG_I2C_DFSR",  "WREG_I2C_TxWrRd", "WREG_I2C_TxWrWr", "WREG_I2C_RxWrRd", "WREG_I2C_RxWrWr",
    "WREG_I2C_STATUS", "WREG_I2C_ADDR", "WREG_I2C_DATA",   "WREG_SPI_ADDR",   "WREG_SPI_DATA",   "SCL_BIT",
    "SDA_BIT",         "WREG_I2C_SSPBUF", "I2C_Error",     "WREG_Display",    "WREG_Motor1",     "WREG_Motor2",
    "WREG_Motor3",     "WREG_Motor_Move", "REG53200",      "T0REG",           "REG232",          "LCDREG",
    "TABREG",          "TABREG_temp",   "w_temp",          "status_temp",     "pclath_temp",     "fsr_temp",
    "fsr0l_temp",      "fsr1l_temp",    "fsr2l_temp",      "fsr0l_temp_Low",  "fsr1l_temp_Low",  "fsr2l_temp_Low",
    "fsr0h_temp",      "fsr1h_temp",    "fsr2h_temp",      "fsr0h_temp_Low",  "fsr1h_temp_Low",  "fsr2h_temp_Low",
    "BSR_temp",        "BSR_temp_Low",  "WGlobal",         "StatusA"};
constexpr const char* kGlcdNames[] = {"GLCD_X0",  "GLCD_X1",  "GLCD_Y0",  "GLCD_Y1",   "GLCDREG",     "GLCDREG1",
                                      "GLCDREG2", "GLCDREG3", "GLCDREG4", "GLCDREG5",  "LineBIT",     "GLCDLIN",
                                      "GLCDCOL",  "GLCDLIN_w", "GLCDCOL_w", "TBLPTRH_APP", "TBLPTRU_APP", "TBLPTRL_APP"};
constexpr const char* kUsbNames[] = {
    "REGUSB_Buffer_IO", "REGUSB_Buffer_Ctr", "REGUSB_Flags",     "HID_Receive_R",   "HID_Send_R",
    "REGUSB_Buffer_Feature", "REGUSB_RepType", "REGUSB_USWSTAT", "REGUSB_USTAT",    "REGUSB_Byte_left",
    "REGUSB_Ptr",       "REGUSB_Address",    "REGUSB_Req",       "REGUSB_Idle_rate", "REGUSB_Protocol",
    "REGUSB_Status",    "REGUSB_Config",     "REGUSB_Buffer_data", "REGUSB_Buffer_desc", "REGUSB_packet"};

// The length comes from the array's type, so a name added to a table needs no count changed. Each
// name ends with a line feed, the last one included.
template <std::size_t N>
void AddAll(std::string& list, const char* const (&names)[N]) {
  for (const char* name : names) list.append(name).push_back('\n');
}

void Add(std::string& list, const std::string& name) { list.append(name).push_back('\n'); }

}  // namespace

// Collects the names in a local string and hands it to the compiler state at the end. The fixed
// names go in without a condition, so the list is never empty; the other tables follow the
// project's settings, and a change in those shows up only after another call.
void BuildReservedNames(ProjectModel& m) {
  std::string list;
  if (m.Rc5.Enabled) AddAll(list, kRc5Names);
  AddAll(list, kFixedNames);
  for (int n = 1; n <= 10; ++n) Add(list, "WREG" + std::to_string(n));
  // WREG1 to WREG4 also have interrupt copies, so each adds two more names, such as WREG1_temp and
  // WREG1_temp_Low.
  for (int n = 1; n <= 4; ++n) {
    Add(list, "WREG" + std::to_string(n) + "_temp");
    Add(list, "WREG" + std::to_string(n) + "_temp_Low");
  }
  for (int n = 0; n < 4; ++n) {
    // Only the value 1 counts as enabled. With counter 2 alone the loop adds COUNT2, CnT_2 and
    // CnT_Old2.
    if (m.CounterSettings[static_cast<std::size_t>(n)].ENABLE != 1) continue;
    const std::string k = std::to_string(n);
    Add(list, "COUNT" + k);
    Add(list, "CnT_" + k);
    Add(list, "CnT_Old" + k);
  }
  // The counters share one port copy, so its name goes in once, however many of them are enabled.
  if (m.CounterSettings[0].ENABLE == 1 || m.CounterSettings[1].ENABLE == 1 || m.CounterSettings[2].ENABLE == 1 ||
      m.CounterSettings[3].ENABLE == 1)
    Add(list, kCounterPortCopy);
  if (m.Matrix.Enable)
    for (int n = 0; n < 4; ++n) Add(list, "MatrixByte" + std::to_string(n));
  if (m.GLcd.Enable) AddAll(list, kGlcdNames);
  if (m.UsbSettings.Enabled) AddAll(list, kUsbNames);
  // The bits a library leaves beside a handler, and their copies in the
  // interrupt routines, while the library is in the program.
  if (m.Rs232Settings.Cek232) Add(list, kUnreadMark);
  // Each result bit stands beside the setting that brings its library in, so the loop below treats
  // both alike.
  const std::pair<bool, const char*> givenBack[] = {{m.SSp.IC2Enable == 1, "I2C_Error"}, {m.OWire.Enable, "OW_IOBit"}};
  for (const auto& [inUse, bit] : givenBack) {
    if (!inUse) continue;
    // Both suffixes go in together, without asking which interrupt priorities the program uses; a
    // name reserved without need takes no RAM.
    Add(list, GivenBackCopy(bit, kHighSuffix));
    Add(list, GivenBackCopy(bit, kLowSuffix));
  }
  // The former list is replaced whole, so a later call leaves no names behind from features
  // switched off since.
  m.compiler.ReservedNameList = std::move(list);
}

}  // namespace veldrano::compiler
