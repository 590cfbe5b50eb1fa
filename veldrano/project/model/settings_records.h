/*
 * Holds the settings as plain values, with no range checks and no link to a file.
 * settings_schema.cpp takes the address of single members and stores through it, so the type of a
 * member decides the conversion: text is copied, a bool is true for anything but 0, a number is
 * cast. Range checks and rounding therefore have to come before the store. The zeros and empty
 * texts here are only the state of a fresh struct; ApplyInitialValues puts in starting values such
 * as 36000 for Rc5Settings::Carrier.
 */
#pragma once
// The settings records of a project: one plain struct per peripheral or chip
// feature. Field names are the names the project file keys carry.
#include <array>
#include <cstdint>
#include <string>

namespace veldrano {

inline constexpr int kTimerCount = 10;        // TimerSettings(0..9)
inline constexpr int kInterruptSources = 46;  // interrupt positions 0..45
inline constexpr int kCcpModules = 7;         // PWM/CCP modules 0..6
inline constexpr int kGlcdFonts = 11;         // fonts 0..10
inline constexpr int kUsbEndpoints = 16;      // BufferInput/BufferOutput(0..15)

struct TimerConfig {
  uint8_t Pre = 0;
  uint8_t Post = 0;
  uint8_t Enable = 0;
  uint8_t Psa = 0;
  uint8_t Edge = 0;
  uint8_t Source = 0;
  uint8_t LBit = 0;
  uint8_t OscEnable = 0;
  uint8_t Sincro = 0;
  uint8_t CCPxEnable = 0;
  uint8_t WDT_OnOff = 0;
  // Counts as a chosen value only while Source is not 0.
  std::string Hz;
  uint8_t Gate = 0;
  uint8_t Inv = 0;
  uint8_t GateSource = 0;
};

struct OscSettings {
  uint8_t ClockSelect = 0;
  uint8_t FrequensySel = 0;
  uint8_t Tune = 0;
};

struct CalibrationSettings {
  bool Enabled = false;
};

struct PinoutSettings {
  int16_t IndOLDopt = 0;
  // Binary digits kept as text. Leading zeros carry no meaning: 0011 and 11 are the same value.
  std::string AppAnsel;
  int16_t Adfm = 0;
  int16_t Vcfg = 0;
};

struct LcdSettings {
  std::array<int16_t, 5> Cek5{};  // entry 4: LCD in use
  std::array<int16_t, 2> Opt2{};
  bool BusyTest = false;
};

struct KeypadSettings {
  std::array<int16_t, 8> Cek6{};
  // A code of exactly one blank is a value and differs from the empty text.
  std::array<std::string, 17> CommRet{};
  int16_t KeybEnable = 0;
};

struct DisplaySettings {
  std::array<std::string, 4> COB6{};  // entry 3 is set by no window
  std::string TEXT5;
  int16_t DispEnable = 0;
};

struct OWireSettings {
  std::string DQpin;
  bool Enable = false;
};

struct Gp2Settings {
  std::array<std::string, 16> MMpin{};
  bool Enable = false;
};

struct MotorSettings {
  bool Half = false;
  int16_t Enable = 0;
  std::string Freq;
  std::string Port;
  // The motor is in use as its page shows it: the page writes 1, and any
  // value but 0 a file holds reads as on.
  bool InUse() const { return Enable != 0; }
};

struct Rc5Settings {
  uint8_t TimeOut = 0;
  uint8_t StartBit = 0;
  uint8_t Addr_len = 0;
  uint8_t Code_len = 0;
  bool Enabled = false;
  std::string Freq;
  std::string Carrier;
  std::string Rx_port;
  std::string Tx_port;
};

struct Mm53200Settings {
  int16_t Bit53200 = 0;
  std::string Port53200;
  std::string PortTX53200;
  int32_t Freq53200 = 0;
  bool Abi53200 = false;
  int16_t Sinc53200 = 0;
};

struct Rs232Settings {
  bool Cek232 = false;
  std::string Cob1;  // receive pin
  std::string Cob2;  // transmit pin
  std::string Cob3;  // baud rate
};

struct VrefSettings {
  int16_t ENABLE = 0;
  int16_t SLID = 0;
  int16_t STEP = 0;
  // A field read as 0, negative or not a number ends as 5 here.
  double VDD = 0;
  int16_t INTER = 0;
  uint8_t SOURCE = 0;
  double VSS = 0;
};

struct MatrixSettings {
  std::string A0, A1, A2;
  std::string Bus;
  std::string Ce1, Rd, Wr;
  bool Enable = false;
  uint8_t Qta = 0;
};

struct CounterConfig {
  int16_t ENABLE = 0;
  int16_t BIT = 0;
  int16_t EDGE = 0;
};

// Two parallel sets, plain and E. Within a set the arrays share the module number as index, while
// resa, edga and freq are single values for the whole set.
struct PwmSettings {
  std::array<uint8_t, kCcpModules> PwmDelay{}, PwmMode{}, PwmOut{};
  std::array<int16_t, kCcpModules> IndCCP{}, IndCAPopt{}, IndCOMPopt{}, ResTMR1{};
  int16_t PWMresa = 0;
  int16_t PWMedga = 0;
  int32_t PWMfreq = 0;
  std::array<uint8_t, kCcpModules> EPwmDelay{}, EPwmMode{}, EPwmOut{};
  std::array<int16_t, kCcpModules> EIndCCP{}, EIndCAPopt{}, EIndCOMPopt{}, EResTMR1{};
  int16_t EPWMresa = 0;
  int16_t EPWMedga = 0;
  int32_t EPWMfreq = 0;
};

struct ComparatorConfig {
  uint8_t Cmpout = 0;
  uint8_t Couten = 0;
  uint8_t Pol = 0;
  uint8_t Cmpt0cs = 0;
  uint8_t Cmpon = 0;
  uint8_t Cnref = 0;
  uint8_t Cpref = 0;
  // Has no field in the .vdk file. The older form supplies it for p12[1] alone, so saving and
  // reloading does not bring it back.
  uint8_t Cpref2 = 0;
  uint8_t Cwu = 0;
};

struct ComparatorSettings {
  int16_t CONF = 0;
  uint8_t CIS = 0;
  uint8_t C1INV = 0;
  uint8_t C2INV = 0;
  uint8_t C2SYNC = 0;
  ComparatorConfig P10;                 // the 10-series comparator
  std::array<ComparatorConfig, 2> p12;  // the two 12-series comparators
};

struct SspSettings {
  int16_t SSPmode = 0;
  int16_t IC28Bit = 0;
  int16_t IC2devADDR = 0;
  int16_t IC2Enable = 0;
  bool IC2Master = false;
  int16_t IC2Setup = 0;
  int16_t IC2chipEn = 0;
  int16_t IC2BitRate = 0;
  bool IC27Bit = false;
  std::string IC2memory;
  std::string IC2sda;
  std::string IC2scl;
  uint8_t SPImodes = 0;
  // 0 is a real choice here and is kept, unlike in WREN to WRITE, where it is replaced by a
  // fallback.
  uint8_t BitAddr = 0;
  uint8_t WREN = 0;
  uint8_t WRDI = 0;
  uint8_t RDSR = 0;
  uint8_t WRSR = 0;
  uint8_t READ = 0;
  uint8_t WRITE = 0;
  bool IstructionEnable = false;
};

struct GlcdSettings {
  std::string Bus, Cs1, Cs2, Di, E, Rw, Reset;
  bool Enable = false;
  bool BusyTest = false;
  std::array<bool, kGlcdFonts> font{};  // in-use flag per font; 0..3 built in
};

// Parallel arrays in which one index describes one font. The settings table has no row for any of
// them.
struct FontIncludeFileTable {
  std::array<std::string, kGlcdFonts> Name{};
  std::array<uint8_t, kGlcdFonts> Width{};
  std::array<uint8_t, kGlcdFonts> Height{};
  std::array<std::string, kGlcdFonts> IncludeFile{};
  std::array<bool, kGlcdFonts> Loaded{};
};

// The USB HID device settings.
struct UsbSettings {
  bool Speed = false;  // full speed
  // Identifiers above 32767 are held as negative numbers: 65535 is -1 and 40000 is -25536.
  int16_t VendorID = 0;
  int16_t ProductionID = 0;
  std::string Company_name;
  std::string Product_name;
  std::string Serial_number;
  int16_t ReleaseDevice = 0;
  int16_t lang = 0;
  int16_t Bus_power = 0;
  // Entry 0 has a place in the file but is not read. The entries are bytes, so a report size above
  // 255 leaves entries 1..15 as they are.
  std::array<uint8_t, kUsbEndpoints> BufferInput{};
  std::array<uint8_t, kUsbEndpoints> BufferOutput{};
  uint8_t Endpoints = 0;
  bool Enabled = false;
  int16_t Ep0_size = 0;
  int16_t Polling_input = 0;
  int16_t Polling_Output = 0;
  int16_t ReportBufferInput = 0;
  int16_t ReportBufferOutput = 0;
  int16_t ReportBufferFeature = 0;
  bool Interrupt = false;
};

}  // namespace veldrano
