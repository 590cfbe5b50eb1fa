// Reader of the project settings file. Every record it can read is applied;
// a missing record, key or field, or a value that does not convert, leaves
// its setting as it was.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include "common/profile_file.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/setting_conversions.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/helpers/shared_routines.h"

namespace veldrano {
namespace {

using Fields = std::vector<std::string>;
using Handler = std::function<void(ProjectModel&, const Fields&)>;

const std::string* FieldAt(const Fields& f, std::size_t k) { return k < f.size() ? &f[k] : nullptr; }

void TakeText(const Fields& f, std::size_t k, std::string& target) {
  if (const std::string* s = FieldAt(f, k)) target = vb::Trim(*s);
}

template <typename T, typename Convert>
void Take(const Fields& f, std::size_t k, T& target, Convert convert) {
  if (const std::string* s = FieldAt(f, k))
    if (auto v = convert(*s)) target = static_cast<T>(*v);
}

void TakeReal(const Fields& f, std::size_t k, double& target) {
  if (const std::string* s = FieldAt(f, k)) target = LeadingReal(*s);
}

void TakeTruth(const Fields& f, std::size_t k, bool& target) {
  if (const std::string* s = FieldAt(f, k))
    if (auto v = TruthFlag(*s)) target = *v != 0;
}

// Fields first..first+N-1 into a list, in order.
template <typename T, std::size_t N, typename Convert>
void TakeList(const Fields& f, std::size_t first, std::array<T, N>& list, Convert convert) {
  for (std::size_t i = 0; i < N; ++i) Take(f, first + i, list[i], convert);
}

template <std::size_t N>
void TakeTextList(const Fields& f, std::size_t first, std::array<std::string, N>& list, std::size_t from = 0,
                  std::size_t to = N) {
  for (std::size_t i = from; i < to; ++i) TakeText(f, first + i, list[i]);
}

struct Section {
  bool keyed = false;
  Handler unkeyed;
  // A key may name several settings (the ConfigVal keys of words 1 and 11):
  // the n-th record with that key goes to the n-th of them.
  std::unordered_map<std::string, std::vector<Handler>> keys;
};

using SectionTable = std::unordered_map<std::string, Section>;

void AddGeneral(SectionTable& t) {
  Section& s = t["GENERAL"];
  s.keyed = true;
  s.keys["MicroProc"].push_back([](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.DeviceName); });
  s.keys["Tex1"].push_back([](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.OscillatorHz); });
  s.keys["Calibration.Enabled"].push_back(
      [](ProjectModel& m, const Fields& f) { Take(f, 2, m.Calibration.Enabled, TruthFlag); });
  for (int i = 0; i < 4; ++i)
    s.keys["Cek3" + std::to_string(i)].push_back(
        [i](ProjectModel& m, const Fields& f) { Take(f, 2, m.GeneralOptions[i], LeadingInteger); });
  for (int word = 0; word < kConfigWordLimit; ++word)
    for (int field = 0; field < kConfigFieldLimit; ++field) {
      const std::string index = std::to_string(word) + std::to_string(field) + "0";
      s.keys["ConfigVal" + index].push_back([word, field](ProjectModel& m, const Fields& f) {
        TakeText(f, 2, m.device.ConfigBitTable(word, field, 0).ConfigVal);
      });
      s.keys["ConfigMark" + index].push_back([word, field](ProjectModel& m, const Fields& f) {
        Take(f, 2, m.device.ConfigBitTable(word, field, 0).ConfigMark, LeadingInteger);
      });
    }
}

void AddTimersAndMotors(SectionTable& t) {
  Section& timers = t["TIMERS"];
  timers.keyed = true;
  using ByteField = uint8_t TimerConfig::*;
  static const struct {
    const char* name;
    ByteField field;
  } kTimerBytes[] = {{"Pre", &TimerConfig::Pre},
                     {"Post", &TimerConfig::Post},
                     {"Enable", &TimerConfig::Enable},
                     {"Psa", &TimerConfig::Psa},
                     {"Edge", &TimerConfig::Edge},
                     {"Source", &TimerConfig::Source},
                     {"LBit", &TimerConfig::LBit},
                     {"OscEnable", &TimerConfig::OscEnable},
                     {"Sincro", &TimerConfig::Sincro},
                     {"CCPxEnable", &TimerConfig::CCPxEnable},
                     {"WDT_OnOff", &TimerConfig::WDT_OnOff},
                     {"Gate", &TimerConfig::Gate},
                     {"Inv", &TimerConfig::Inv},
                     {"GateSource", &TimerConfig::GateSource}};
  for (int n = 0; n < kTimerCount; ++n) {
    const std::string prefix = "Timer(" + std::to_string(n) + ").";
    for (const auto& b : kTimerBytes) {
      ByteField field = b.field;
      timers.keys[prefix + b.name].push_back(
          [n, field](ProjectModel& m, const Fields& f) { Take(f, 2, m.TimerSettings[n].*field, LeadingByte); });
    }
    timers.keys[prefix + "Hz"].push_back(
        [n](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.TimerSettings[n].Hz); });
  }

  Section& motors = t["MOTOR"];
  motors.keyed = true;
  for (int n = 0; n < 3; ++n) {
    const std::string prefix = "Mot(" + std::to_string(n) + ").";
    motors.keys[prefix + "Half"].push_back(
        [n](ProjectModel& m, const Fields& f) { Take(f, 2, m.Mot[n].Half, TruthFlag); });
    motors.keys[prefix + "Enable"].push_back(
        [n](ProjectModel& m, const Fields& f) { Take(f, 2, m.Mot[n].Enable, LeadingInteger); });
    motors.keys[prefix + "Port"].push_back([n](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.Mot[n].Port); });
    motors.keys[prefix + "Freq"].push_back([n](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.Mot[n].Freq); });
  }
}

void AddInterrupts(SectionTable& t) {
  Section& s = t["INTERRUPT"];
  s.keyed = true;
  s.keys["Cek40"].push_back([](ProjectModel& m, const Fields& f) {
    TakeList(f, 2, m.InterruptEnabled, LeadingInteger);
    for (int16_t v : m.InterruptEnabled)
      if (v == 1) m.AnyInterruptEnabled = -1;
  });
  s.keys["Cek4p0"].push_back([](ProjectModel& m, const Fields& f) {
    TakeList(f, 2, m.InterruptLowPriority, LeadingInteger);
    for (int k = 0; k < kInterruptSources; ++k) {
      if (m.InterruptLowPriority[k] == 1) {
        m.AnyLowPriority = -1;
        m.InterruptEnabled[k] = 1;
      }
      if (m.InterruptEnabled[k] == 1) m.AnyInterruptEnabled = -1;
    }
  });
  s.keys["Cek4V0"].push_back([](ProjectModel& m, const Fields& f) { TakeTextList(f, 2, m.InterruptFlagBits); });
  s.keys["Cek4C0"].push_back([](ProjectModel& m, const Fields& f) { TakeTextList(f, 2, m.InterruptSubNames); });
}

void AddPins(SectionTable& t) {
  Section& s = t["PINOUT"];
  s.keyed = true;
  s.keys["IndOLDopt"].push_back(
      [](ProjectModel& m, const Fields& f) { Take(f, 2, m.PinoutSettings.IndOLDopt, StrictInteger); });
  s.keys["Adfm"].push_back([](ProjectModel& m, const Fields& f) { Take(f, 2, m.PinoutSettings.Adfm, StrictInteger); });
  s.keys["Vcfg"].push_back([](ProjectModel& m, const Fields& f) { Take(f, 2, m.PinoutSettings.Vcfg, StrictInteger); });
  s.keys["AppAnsel"].push_back([](ProjectModel& m, const Fields& f) { TakeText(f, 2, m.PinoutSettings.AppAnsel); });
  for (int port = 0; port < kPortLimit; ++port)
    for (int bit = 0; bit < kBitLimit; ++bit) {
      const std::string index = std::to_string(port) + std::to_string(bit);
      s.keys["PORT" + index].push_back(
          [port, bit](ProjectModel& m, const Fields& f) { Take(f, 2, m.PinDirection[port][bit], StrictInteger); });
      s.keys["PORTweak" + index].push_back(
          [port, bit](ProjectModel& m, const Fields& f) { Take(f, 2, m.WeakPullUp[port][bit], LeadingByte); });
    }

  Section& k = t["KEYBOARD"];
  k.keyed = true;
  k.keys["Cob4"].push_back([](ProjectModel& m, const Fields& f) { TakeTextList(f, 2, m.PinAssignment, 4, 12); });
  k.keys["Cek6"].push_back(
      [](ProjectModel& m, const Fields& f) { TakeList(f, 2, m.KeypadSettings.Cek6, LeadingInteger); });
  k.keys["CommRet"].push_back([](ProjectModel& m, const Fields& f) {
    TakeTextList(f, 2, m.KeypadSettings.CommRet);
    Take(f, 19, m.KeypadSettings.KeybEnable, StrictInteger);
  });

  Section& lcd = t["LCD"];
  lcd.keyed = true;
  lcd.keys["Cek5"].push_back(
      [](ProjectModel& m, const Fields& f) { TakeList(f, 2, m.LcdSettings.Cek5, StrictInteger); });
  lcd.keys["Cob4"].push_back([](ProjectModel& m, const Fields& f) { TakeTextList(f, 2, m.PinAssignment, 0, 4); });
  lcd.keys["Opt2"].push_back([](ProjectModel& m, const Fields& f) {
    TakeList(f, 2, m.LcdSettings.Opt2, StrictInteger);
    m.LcdNBit = m.LcdSettings.Opt2[0] != 0 ? 0 : 1;
  });
  lcd.keys["Tex2"].push_back([](ProjectModel& m, const Fields& f) {
    TakeTextList(f, 2, m.LcdLineAddress);
    Take(f, 7, m.LcdSettings.BusyTest, TruthFlag);
    static const char* const kLineDefaults[4] = {"0", "64", "39", "103"};
    for (int i = 0; i < 4; ++i)
      if (m.LcdLineAddress[i].empty()) m.LcdLineAddress[i] = kLineDefaults[i];
  });
}

void AddPwm(SectionTable& t, bool enhanced) {
  Section& s = t[enhanced ? "EPWM" : "PWM"];
  s.keyed = true;
  const std::string e = enhanced ? "E" : "";
  using ByteList = std::array<uint8_t, kCcpModules> PwmSettings::*;
  using IntList = std::array<int16_t, kCcpModules> PwmSettings::*;
  const struct {
    const char* name;
    ByteList list;
  } bytes[] = {{"PwmMode", enhanced ? &PwmSettings::EPwmMode : &PwmSettings::PwmMode},
               {"PwmOut", enhanced ? &PwmSettings::EPwmOut : &PwmSettings::PwmOut},
               {"PwmDelay", enhanced ? &PwmSettings::EPwmDelay : &PwmSettings::PwmDelay}};
  for (const auto& b : bytes) {
    ByteList list = b.list;
    s.keys[e + b.name].push_back(
        [list](ProjectModel& m, const Fields& f) { TakeList(f, 2, m.PwmSettings.*list, LeadingByte); });
  }
  const struct {
    const char* name;
    IntList list;
  } ints[] = {{"IndCCP", enhanced ? &PwmSettings::EIndCCP : &PwmSettings::IndCCP},
              {"IndCAPopt", enhanced ? &PwmSettings::EIndCAPopt : &PwmSettings::IndCAPopt},
              {"IndCOMPopt", enhanced ? &PwmSettings::EIndCOMPopt : &PwmSettings::IndCOMPopt},
              {"ResTMR1", enhanced ? &PwmSettings::EResTMR1 : &PwmSettings::ResTMR1}};
  for (const auto& i : ints) {
    IntList list = i.list;
    s.keys[e + i.name].push_back(
        [list](ProjectModel& m, const Fields& f) { TakeList(f, 2, m.PwmSettings.*list, LeadingInteger); });
  }
  s.keys[e + "PWMresa"].push_back([enhanced](ProjectModel& m, const Fields& f) {
    PwmSettings& p = m.PwmSettings;
    Take(f, 2, enhanced ? p.EPWMresa : p.PWMresa, LeadingInteger);
    Take(f, 3, enhanced ? p.EPWMedga : p.PWMedga, LeadingInteger);
    Take(f, 4, enhanced ? p.EPWMfreq : p.PWMfreq, LeadingLong);
  });
}

void TakeComparator(const Fields& f, ComparatorConfig& c) {
  uint8_t* order[] = {&c.Cmpon, &c.Cmpout, &c.Cmpt0cs, &c.Cnref, &c.Cpref, &c.Couten, &c.Cwu, &c.Pol};
  for (std::size_t i = 0; i < 8; ++i) Take(f, i + 1, *order[i], LeadingByte);
}

void AddUnkeyed(SectionTable& t) {
  t["OWire"].unkeyed = [](ProjectModel& m, const Fields& f) {
    TakeText(f, 1, m.OWire.DQpin);
    Take(f, 2, m.OWire.Enable, TruthFlag);
  };
  t["gp2"].unkeyed = [](ProjectModel& m, const Fields& f) {
    TakeTextList(f, 1, m.GP2.MMpin);
    Take(f, 17, m.GP2.Enable, TruthFlag);
  };
  t["OSC"].unkeyed = [](ProjectModel& m, const Fields& f) {
    Take(f, 1, m.OscSettings.ClockSelect, LeadingByte);
    Take(f, 2, m.OscSettings.FrequensySel, LeadingByte);
    Take(f, 3, m.OscSettings.Tune, LeadingByte);
  };
  t["DISPLAY"].unkeyed = [](ProjectModel& m, const Fields& f) {
    DisplaySettings& d = m.DisplaySettings;
    TakeTextList(f, 1, d.COB6, 0, 3);
    TakeText(f, 5, d.TEXT5);
    if (d.TEXT5.empty()) d.TEXT5 = "500000";
    Take(f, 6, d.DispEnable, LeadingInteger);
  };
  t["RC5"].unkeyed = [](ProjectModel& m, const Fields& f) {
    Rc5Settings& r = m.Rc5;
    Take(f, 1, r.TimeOut, LeadingByte);
    Take(f, 2, r.StartBit, LeadingByte);
    Take(f, 3, r.Addr_len, LeadingByte);
    Take(f, 4, r.Code_len, LeadingByte);
    Take(f, 5, r.Enabled, TruthFlag);
    TakeText(f, 6, r.Freq);
    TakeText(f, 7, r.Carrier);
    TakeText(f, 8, r.Rx_port);
    TakeText(f, 9, r.Tx_port);
  };
  t["53200"].unkeyed = [](ProjectModel& m, const Fields& f) {
    Mm53200Settings& s = m.Mm53200Settings;
    Take(f, 1, s.Bit53200, LeadingInteger);
    TakeText(f, 2, s.Port53200);
    TakeText(f, 3, s.PortTX53200);
    Take(f, 4, s.Freq53200, LeadingLong);
    Take(f, 5, s.Abi53200, TruthFlag);
    Take(f, 6, s.Sinc53200, LeadingInteger);
  };
  t["RS232"].unkeyed = [](ProjectModel& m, const Fields& f) {
    Take(f, 1, m.Rs232Settings.Cek232, TruthFlag);
    TakeText(f, 2, m.Rs232Settings.Cob1);
    TakeText(f, 3, m.Rs232Settings.Cob2);
    TakeText(f, 4, m.Rs232Settings.Cob3);
  };
  t["COUNT"].unkeyed = [](ProjectModel& m, const Fields& f) {
    for (std::size_t c = 0; c < 4; ++c) {
      Take(f, 3 * c + 1, m.CounterSettings[c].ENABLE, LeadingInteger);
      Take(f, 3 * c + 2, m.CounterSettings[c].BIT, LeadingInteger);
      Take(f, 3 * c + 3, m.CounterSettings[c].EDGE, LeadingInteger);
    }
  };
  t["VREF"].unkeyed = [](ProjectModel& m, const Fields& f) {
    VrefSettings& v = m.VrefSettings;
    Take(f, 1, v.ENABLE, LeadingInteger);
    Take(f, 2, v.SLID, LeadingInteger);
    Take(f, 3, v.STEP, LeadingInteger);
    TakeReal(f, 4, v.VDD);
    Take(f, 5, v.INTER, LeadingInteger);
    Take(f, 6, v.SOURCE, LeadingByte);
    TakeReal(f, 7, v.VSS);
    if (!(v.VDD > 0)) v.VDD = 5.0;
  };
  t["COMP"].unkeyed = [](ProjectModel& m, const Fields& f) {
    ComparatorSettings& c = m.ComparatorSettings;
    Take(f, 1, c.CONF, LeadingInteger);
    Take(f, 2, c.CIS, LeadingByte);
    Take(f, 3, c.C1INV, LeadingByte);
    Take(f, 4, c.C2INV, LeadingByte);
    Take(f, 5, c.C2SYNC, LeadingByte);
  };
  t["COMP10"].unkeyed = [](ProjectModel& m, const Fields& f) { TakeComparator(f, m.ComparatorSettings.P10); };
  t["COMP120"].unkeyed = [](ProjectModel& m, const Fields& f) { TakeComparator(f, m.ComparatorSettings.p12[0]); };
  t["COMP121"].unkeyed = [](ProjectModel& m, const Fields& f) { TakeComparator(f, m.ComparatorSettings.p12[1]); };
  t["SSP"].unkeyed = [](ProjectModel& m, const Fields& f) {
    SspSettings& s = m.SSp;
    Take(f, 1, s.SSPmode, LeadingInteger);
    Take(f, 2, s.IC28Bit, LeadingInteger);
    Take(f, 3, s.IC2devADDR, LeadingInteger);
    Take(f, 4, s.IC2Enable, LeadingInteger);
    TakeTruth(f, 5, s.IC2Master);
    Take(f, 6, s.IC2Setup, LeadingInteger);
    Take(f, 7, s.IC2chipEn, LeadingInteger);
    Take(f, 8, s.IC2BitRate, LeadingInteger);
    TakeTruth(f, 9, s.IC27Bit);
    TakeText(f, 10, s.IC2memory);
    TakeText(f, 11, s.IC2sda);
    TakeText(f, 12, s.IC2scl);
    uint8_t* codes[] = {&s.SPImodes, &s.BitAddr, &s.WREN, &s.WRDI, &s.RDSR, &s.WRSR, &s.READ, &s.WRITE};
    for (std::size_t i = 0; i < 8; ++i) Take(f, 13 + i, *codes[i], StrictByte);
    Take(f, 21, s.IstructionEnable, TruthFlag);
    if (s.IC2devADDR <= 0) s.IC2devADDR = 10;
    static const struct {
      uint8_t SspSettings::*code;
      uint8_t fallback;
    } kCodeDefaults[] = {{&SspSettings::WREN, 6}, {&SspSettings::WRDI, 4},  {&SspSettings::RDSR, 5},
                         {&SspSettings::WRSR, 1}, {&SspSettings::READ, 3},  {&SspSettings::WRITE, 2},
                         {&SspSettings::BitAddr, 16}};
    for (const auto& d : kCodeDefaults)
      if (s.*d.code == 0) s.*d.code = d.fallback;
  };
  t["GLcd"].unkeyed = [](ProjectModel& m, const Fields& f) {
    GlcdSettings& g = m.GLcd;
    std::string* pins[] = {&g.Bus, &g.Cs1, &g.Cs2, &g.Di, &g.E, &g.Rw, &g.Reset};
    for (std::size_t i = 0; i < 7; ++i) TakeText(f, i + 1, *pins[i]);
    Take(f, 8, g.Enable, TruthFlag);
    Take(f, 9, g.BusyTest, TruthFlag);
    TakeList(f, 10, g.font, TruthFlag);
  };
  t["Matrix"].unkeyed = [](ProjectModel& m, const Fields& f) {
    MatrixSettings& x = m.Matrix;
    TakeText(f, 1, x.A0);
    TakeText(f, 2, x.A1);
    TakeText(f, 3, x.A2);
    TakeText(f, 4, x.Bus);
    TakeText(f, 5, x.Ce1);
    Take(f, 6, x.Enable, TruthFlag);
    TakeText(f, 7, x.Rd);
    TakeText(f, 8, x.Wr);
    Take(f, 9, x.Qta, StrictByte);
  };
  auto buffers = [](std::array<uint8_t, kUsbEndpoints>& list, const Fields& f) {
    for (std::size_t i = 1; i < kUsbEndpoints; ++i)
      if (const std::string* s = FieldAt(f, i + 1))
        if (LeadingReal(*s) > 0)
          if (auto v = LeadingByte(*s)) list[i] = *v;
  };
  t["USBI"].unkeyed = [buffers](ProjectModel& m, const Fields& f) { buffers(m.UsbSettings.BufferInput, f); };
  t["USBO"].unkeyed = [buffers](ProjectModel& m, const Fields& f) { buffers(m.UsbSettings.BufferOutput, f); };
  t["USBP"].unkeyed = [](ProjectModel& m, const Fields& f) {
    UsbSettings& u = m.UsbSettings;
    Take(f, 1, u.Bus_power, StrictInteger);
    TakeText(f, 2, u.Company_name);
    Take(f, 3, u.Enabled, TruthFlag);
    Take(f, 4, u.Interrupt, TruthFlag);
    Take(f, 5, u.lang, StrictInteger);
    Take(f, 6, u.Polling_input, StrictInteger);
    Take(f, 7, u.Polling_Output, StrictInteger);
    TakeText(f, 8, u.Product_name);
    Take(f, 9, u.ProductionID, StrictInteger);
    Take(f, 10, u.ReleaseDevice, StrictInteger);
    Take(f, 11, u.ReportBufferInput, StrictInteger);
    Take(f, 12, u.ReportBufferOutput, StrictInteger);
    TakeText(f, 13, u.Serial_number);
    Take(f, 14, u.Speed, TruthFlag);
    Take(f, 15, u.VendorID, StrictInteger);
    for (std::size_t i = 1; i < kUsbEndpoints; ++i) {
      if (u.ReportBufferInput >= 0 && u.ReportBufferInput <= 255)
        u.BufferInput[i] = static_cast<uint8_t>(u.ReportBufferInput);
      if (u.ReportBufferOutput >= 0 && u.ReportBufferOutput <= 255)
        u.BufferOutput[i] = static_cast<uint8_t>(u.ReportBufferOutput);
    }
  };
}

const SectionTable& Sections() {
  static const SectionTable table = [] {
    SectionTable t;
    AddGeneral(t);
    AddTimersAndMotors(t);
    AddInterrupts(t);
    AddPins(t);
    AddPwm(t, false);
    AddPwm(t, true);
    AddUnkeyed(t);
    return t;
  }();
  return table;
}

// Splits the file into items: a quoted item runs to the next double quote
// (the rest of its line up to a comma is dropped); any other item ends at a
// comma or the line end. Leading spaces are skipped.
class ItemReader {
 public:
  explicit ItemReader(const std::string& bytes) : b_(bytes) {}

  bool Next(std::string& item) {
    if (pos_ >= b_.size()) return false;
    item.clear();
    while (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;
    if (pos_ < b_.size() && b_[pos_] == '"') {
      std::size_t close = b_.find('"', pos_ + 1);
      if (close == std::string::npos) close = b_.size();
      item.assign(b_, pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      SkipToSeparator(false);
      return true;
    }
    std::size_t end = pos_;
    while (end < b_.size() && b_[end] != ',' && b_[end] != '\r' && b_[end] != '\n') ++end;
    item.assign(b_, pos_, end - pos_);
    pos_ = end;
    SkipToSeparator(true);
    return true;
  }

 private:
  // Moves past the comma or the line end that closes the item.
  void SkipToSeparator(bool atEnd) {
    if (!atEnd)
      while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n') ++pos_;
    if (pos_ >= b_.size()) return;
    if (b_[pos_] == ',') {
      ++pos_;
    } else if (b_[pos_] == '\r') {
      ++pos_;
      if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
    } else {
      ++pos_;
    }
  }

  const std::string& b_;
  std::size_t pos_ = 0;
};

Fields SplitAt(const std::string& item) {
  Fields fields;
  std::size_t start = 0;
  while (true) {
    std::size_t at = item.find('@', start);
    fields.push_back(item.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return fields;
}

void ShowProcessor(const ProjectModel& m, ProjectObserver& observer) {
  observer.ShowProcessorStatus("Qor" + m.DeviceName + " OSC=" + FormatFrequency(m.OscillatorHz));
  observer.ShowProcessorName(m.DeviceName);
}

}  // namespace

void LoadProjectSettings(ProjectModel& model, int16_t onlyProcessor, ProjectObserver& observer) {
  model.InterruptListChanged = -1;
  model.AnyInterruptEnabled = 0;
  model.AnyLowPriority = 0;

  std::error_code ec;
  const std::filesystem::path path = ProjectSettingsPath(model);
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (std::filesystem::is_regular_file(OldProjectSettingsPath(model), ec)) LoadOldProjectSettings(model, observer);
    return;
  }
  const auto bytes = common::ReadFileBytes(path);
  if (!bytes) return;  // unreadable: give up on the file

  const SectionTable& sections = Sections();
  std::unordered_map<std::string, std::size_t> occurrences;
  ItemReader reader(*bytes);
  std::string item;
  while (reader.Next(item)) {
    Fields fields = SplitAt(item);
    const std::string tag = vb::Trim(fields[0]);
    auto section = sections.find(tag);
    if (section == sections.end()) continue;
    if (!section->second.keyed) {
      section->second.unkeyed(model, fields);
      continue;
    }
    if (fields.size() < 2) continue;
    const std::string key = vb::Trim(fields[1]);
    auto handlers = section->second.keys.find(key);
    if (handlers == section->second.keys.end()) continue;
    const std::vector<Handler>& targets = handlers->second;
    std::size_t& seen = occurrences[tag + "@" + key];
    targets[std::min(seen, targets.size() - 1)](model, fields);
    ++seen;
    if (tag == "GENERAL" && key == "MicroProc") {
      ShowProcessor(model, observer);
      if (onlyProcessor == -1) return;
    }
  }
}

}  // namespace veldrano
