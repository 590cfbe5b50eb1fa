#include "help_pages.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "veldrano/base/message_box.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/model/settings_file.h"

namespace helptest {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#x27;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
      s.replace(at, std::strlen(entity), plain);
  return s;
}

std::map<std::string, std::string> DataAttributes(const std::string& text) {
  static const std::regex kAttribute(R"re(data-([a-z-]+)="([^"]*)")re");
  std::map<std::string, std::string> attributes;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kAttribute); it != std::sregex_iterator(); ++it)
    attributes[(*it)[1].str()] = Unescape((*it)[2].str());
  return attributes;
}

std::vector<std::filesystem::path> Pages() {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(kHelp))
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

namespace {

const std::map<std::string, SheetSetup>& Setups();

// The set-up `name` with `change` made after it.
SheetSetup Off(const char* name, std::function<void(veldrano::ProjectModel&)> change) {
  return [name, change](veldrano::ProjectModel& m) {
    Setups().at(name)(m);
    change(m);
  };
}

// The set-up `name` with the settings `reset` copies from a new fixture's model.
SheetSetup Blank(const char* name,
                 std::function<void(veldrano::ProjectModel&, const veldrano::ProjectModel&)> reset) {
  return [name, reset](veldrano::ProjectModel& m) {
    Setups().at(name)(m);
    veldrano::ProjectModel fresh;
    veldrano::SetProjectDefaults(fresh);
    reset(m, fresh);
  };
}

const std::map<std::string, SheetSetup>& Setups() {
  static const std::map<std::string, SheetSetup> setups = {
      {"", {}},
      // LCD page: two lines, four data lines on RD4-RD7, RS on RB0, E on RB2.
      {"lcd",
       [](veldrano::ProjectModel& m) {
         m.LcdSettings.Cek5 = {0, 0, 0, 0, 1};
         m.LcdSettings.Opt2 = {0, 0};
         m.PinAssignment[0] = "PORTB,0";
         m.PinAssignment[2] = "PORTB,2";
         m.PinAssignment[3] = "PORTD4/7";
         m.LcdLineAddress = {"0", "64", "20", "84", "10000"};
       }},
      // LCD page: as above, with Enabled at 0.
      // LCD page: as "lcd", with RS on RD0 and E on RD2 as well.
      {"lcd-portd",
       [](veldrano::ProjectModel& m) {
         Setups().at("lcd")(m);
         m.PinAssignment[0] = "PORTD,0";
         m.PinAssignment[2] = "PORTD,2";
       }},
      // The same with RB0, RS, an input in the Pin Out window.
      {"lcd-rs-input",
       [](veldrano::ProjectModel& m) {
         Setups().at("lcd")(m);
         m.PinDirection[1][0] = 1;
       }},
      {"lcd-off",
       [](veldrano::ProjectModel& m) {
         Setups().at("lcd")(m);
         m.LcdSettings.Cek5[4] = 0;
       }},
      // Usart page: enabled, receive on RC7, transmit on RC6, 9600 baud.
      {"usart",
       [](veldrano::ProjectModel& m) {
         m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
         m.PinDirection[2][6] = 0;
         m.PinDirection[2][7] = 1;
       }},
      // The same with the module's receive interrupt, RCIF, ticked in the Interrupt window.
      {"usart-rcif",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart")(m);
         m.InterruptFlagBits[0] = "RCIF";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
       }},
      // C.C.Pwm page: CCP1 as PWM, its pin RC2 an output.
      // Usart page switched on at 9600 baud with no pins chosen.
      {"usart-no-pins", [](veldrano::ProjectModel& m) { m.Rs232Settings = {true, "", "", "9600"}; }},
      // Usart page switched on with its pins and no baud rate.
      {"usart-no-rate", [](veldrano::ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", ""}; }},
      // Usart page at 9600 baud for the software line: RB1 receiving, RB2 sending.
      {"usart-soft",
       [](veldrano::ProjectModel& m) {
         m.Rs232Settings = {true, "PORTB,1", "PORTB,2", "9600"};
         m.PinDirection[1][1] = 1;
         m.PinDirection[1][2] = 0;
       }},
      // The same on a chip of GPIO pins: GP1 receiving, GP2 sending.
      {"usart-soft-gpio",
       [](veldrano::ProjectModel& m) {
         m.Rs232Settings = {true, "GPIO,1", "GPIO,2", "9600"};
         m.PinDirection[0][1] = 1;
         m.PinDirection[0][2] = 0;
       }},
      // C.C.Pwm page for PWM in software: a period of 100 steps, starting high; RB0 and GP0 outputs.
      {"pwm-soft",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.PWMresa = 100;
         m.PwmSettings.PWMedga = 0;
         m.PinDirection[0][0] = 0;
         m.PinDirection[1][0] = 0;
       }},
      {"pwm",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 3;
         m.PinDirection[2][2] = 0;
       }},
      // C.C.Pwm page: CCP1 as capture, its pin RC2 an input.
      {"capture",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 1;
         m.PinDirection[2][2] = 1;
       }},
      // C.C.Pwm page: CCP1 as compare, its pin RC2 an output.
      {"compare",
       [](veldrano::ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 2;
         m.PinDirection[2][2] = 0;
       }},
      // Keyboard page: rows on RC0-RC3, columns on RC4-RC7, keys 1 2 3 A / 4 5 6 B / 7 8 9 C / * 0 # D, N for none.
      {"keypad",
       [](veldrano::ProjectModel& m) {
         const std::string codes = "123A456B789C*0#D";
         for (std::size_t k = 0; k < 8; ++k) {
           m.KeypadSettings.Cek6[k] = 1;
           m.PinAssignment[4 + k] = "PORTC," + std::to_string(k);
         }
         for (std::size_t k = 0; k < 16; ++k) m.KeypadSettings.CommRet[k] = codes.substr(k, 1);
         m.KeypadSettings.CommRet[16] = "N";
         m.KeypadSettings.KeybEnable = 1;
         for (int bit = 4; bit < 8; ++bit) m.PinDirection[2][bit] = 1;
       }},
      // 1-Wire page: the bus on RB3.
      {"onewire",
       [](veldrano::ProjectModel& m) {
         m.OWire.Enable = true;
         m.OWire.DQpin = "PORTB,3";
       }},
      // The same on a chip of GPIO pins: the bus on GP4 (GP3 only reads).
      {"onewire-gpio",
       [](veldrano::ProjectModel& m) {
         m.OWire.Enable = true;
         m.OWire.DQpin = "GPIO,4";
       }},
      // 1-Wire page with the bus on RC0, and the LCD of "lcd" to show the reading.
      {"onewire-lcd",
       [](veldrano::ProjectModel& m) {
         Setups().at("lcd")(m);
         m.OWire.Enable = true;
         m.OWire.DQpin = "PORTC,0";
       }},
      // Stepper motors page: motor 1 on RB0-RB3 at 100 steps a second.
      {"motor", [](veldrano::ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; }},
      // The same motor at one step a second.
      {"motor-slow", [](veldrano::ProjectModel& m) { m.Mot[0] = {0, 1, "1", "PORTB0/3"}; }},
      // Codec page: 12 bits, receive on RB0, send on RB1, 1000 bits a second.
      {"codec",
       [](veldrano::ProjectModel& m) {
         m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0};
         m.PinDirection[1][1] = 0;
       }},
      // Serial Display page: data enable, data and clock on RB0-RB2.
      {"display",
       [](veldrano::ProjectModel& m) {
         m.DisplaySettings.DispEnable = 1;
         m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
         m.DisplaySettings.TEXT5 = "500000";
       }},
      // Dot Matrix page: one chip, data on port D, A0-A2 on RB0-RB2, select RB3, read RB4, write RB5.
      {"matrix",
       [](veldrano::ProjectModel& m) {
         m.Matrix = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 1};
       }},
      // RC5 page: receive on RB0, send on RB1; timer 1 on the instruction clock.
      {"rc5",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.PinDirection[1][0] = 1;
         m.PinDirection[1][1] = 0;
         m.TimerSettings[1].Enable = 1;
       }},
      // The same RC5 page at one bit a second.
      {"rc5-slow",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5")(m);
         m.Rc5.Freq = "1";
       }},
      // RC5 page as for a standard remote: two start bits, timer 1 as the time-out.
      {"rc5-remote",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5")(m);
         m.Rc5.StartBit = 2;
         m.Rc5.TimeOut = 2;
       }},
      // The same beside CCP1 as capture, which needs timer 1 as well.
      {"rc5-remote-capture",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-remote")(m);
         Setups().at("capture")(m);
       }},
      // The same with the time-out timer's interrupt, TMR1IF, ticked in the Interrupt window.
      {"rc5-remote-tmr1-ticked",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-remote")(m);
         m.InterruptFlagBits[0] = "TMR1IF";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
       }},
      // The same with timer 0 as the time-out.
      {"rc5-remote-tmr0",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-remote")(m);
         m.Rc5.TimeOut = 1;
       }},
      // The same with timer 2 as the time-out, beside CCP1 as PWM, which needs timer 2 as well.
      {"rc5-remote-tmr2-pwm",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-remote")(m);
         Setups().at("pwm")(m);
         m.Rc5.TimeOut = 3;
         m.TimerSettings[2].Enable = 1;
       }},
      // RC5 page with "none" for the receive pin and a send pin.
      {"rc5-send",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "none";
         m.Rc5.Tx_port = "PORTB,1";
         m.PinDirection[1][1] = 0;
         m.TimerSettings[1].Enable = 1;
       }},
      // The same with the two start bits of a standard remote.
      {"rc5-send-remote",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-send")(m);
         m.Rc5.StartBit = 2;
       }},
      // The two on a chip of GPIO pins: sending on GP1.
      {"rc5-send-gpio",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-send")(m);
         m.Rc5.Tx_port = "GPIO,1";
         m.PinDirection[0][1] = 0;
       }},
      {"rc5-send-remote-gpio",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-send-gpio")(m);
         m.Rc5.StartBit = 2;
       }},
      // RC5 page with a receive pin and "none" for the send pin.
      {"rc5-receive",
       [](veldrano::ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "none";
         m.PinDirection[1][0] = 1;
         m.TimerSettings[1].Enable = 1;
       }},
      // RC5 page with a receive pin and the send pin left empty.
      {"rc5-empty-send",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5-receive")(m);
         m.Rc5.Tx_port = "";
       }},
      // The RC5 page as a settings file edited by hand may leave it: an address of 9 bits, a time-out on timer 11.
      {"rc5-address-9",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5")(m);
         m.Rc5.Addr_len = 9;
       }},
      {"rc5-timeout-11",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5")(m);
         m.Rc5.TimeOut = 11;
       }},
      // The same with the time-out one past TMR4.
      {"rc5-timeout-6",
       [](veldrano::ProjectModel& m) {
         Setups().at("rc5")(m);
         m.Rc5.TimeOut = 6;
       }},
      // Graphic LCD page: data on port D, control lines on RC0-RC5, the first font.
      {"glcd",
       [](veldrano::ProjectModel& m) {
         veldrano::compiler::testing::WireGlcd(m);
         m.GLcd.font[0] = true;
         for (int bit = 0; bit < 8; ++bit) m.PinDirection[3][bit] = 0;
         for (int bit = 0; bit < 6; ++bit) m.PinDirection[2][bit] = 0;
       }},
      // A/D converter page: AN0 analog, results right justified; the Port Configuration code as a new
      // project has it (7: every pin digital on the 16F877A and 18F452).
      {"adc",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.Adfm = 1;
         m.PinoutSettings.AppAnsel = "0000000000000001";
         m.PinoutSettings.IndOLDopt = 7;
         m.PinDirection[0][0] = 1;
       }},
      // A/D page of the 18F452 as "adc" asks: Port Configuration code 14 (AN0 alone analog), right justified, RA0 an input.
      {"adc-pcfg14-right",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.IndOLDopt = 14;
         m.PinoutSettings.Adfm = 1;
         m.PinDirection[0][0] = 1;
       }},
      // GP2 page as "gp2" on the 18F452: Port Configuration code 0 (AN0-AN7 analog).
      {"gp2-pcfg0",
       [](veldrano::ProjectModel& m) {
         Setups().at("gp2")(m);
         m.PinoutSettings.IndOLDopt = 0;
       }},
      // A/D page of the 16F877A or 18F452: Port Configuration code 14 (AN0 alone analog), RA0 an input.
      {"adc-pcfg14",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.IndOLDopt = 14;
         m.PinDirection[0][0] = 1;
       }},
      // A/D page of the 16F877A, 18F452 or 18F4550: Port Configuration code 0 (every channel analog), every pin an input.
      {"adc-pcfg0",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.IndOLDopt = 0;
         for (auto& port : m.PinDirection) port.fill(1);
       }},
      // A/D page of the 12F675: AN0-AN3 analog, every pin an input.
      {"adc-all",
       [](veldrano::ProjectModel& m) {
         m.PinoutSettings.AppAnsel = "0000000000001111";
         for (auto& port : m.PinDirection) port.fill(1);
       }},
      // GP2 page as "gp2" on a chip whose A/D page has Port Configuration code 1 (AN3 the reference input).
      {"gp2-pcfg1",
       [](veldrano::ProjectModel& m) {
         Setups().at("gp2")(m);
         m.PinoutSettings.IndOLDopt = 1;
       }},
      // GP2 page: sensor 0 on AN3; A/D page: AN0-AN3 analog inputs, right justified. The Port Configuration
      // code stays as a new project has it (7: every pin digital on the 16F877A and 18F452).
      {"gp2",
       [](veldrano::ProjectModel& m) {
         m.GP2.Enable = true;
         m.GP2.MMpin[0] = "AN3";
         m.PinoutSettings.Adfm = 1;
         m.PinoutSettings.AppAnsel = "0000000000001111";
         m.PinoutSettings.IndOLDopt = 7;
         for (auto& port : m.PinDirection) port.fill(1);
       }},
      // The GP2 page with sensor 0 on AN9, a pin the 16F877A does not have.
      {"gp2-an9",
       [](veldrano::ProjectModel& m) {
         Setups().at("gp2")(m);
         m.GP2.MMpin[0] = "AN9";
       }},
      // M.S.S.P. page: I2C master at 100 kHz, device code 1010, SCL on RC3, SDA on RC4.
      {"i2c",
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 8;
         m.SSp.IC2BitRate = 0;
         m.SSp.IC28Bit = 0;
         m.SSp.IC2devADDR = 10;
         m.SSp.IC2chipEn = 0;
         m.SSp.IC2scl = "PORTC,3";
         m.SSp.IC2sda = "PORTC,4";
       }},
      // M.S.S.P. page of a chip without the full module: the software I2C master as "i2c", SDA on RB0, SCL on RB1.
      {"i2c-soft",
       [](veldrano::ProjectModel& m) {
         Setups().at("i2c")(m);
         m.SSp.IC2sda = "PORTB,0";
         m.SSp.IC2scl = "PORTB,1";
       }},
      // The software I2C master of "i2c-soft" with its SDA row left empty.
      {"i2c-soft-no-sda",
       [](veldrano::ProjectModel& m) {
         Setups().at("i2c-soft")(m);
         m.SSp.IC2sda.clear();
       }},
      // The same with SDA on GP0 and SCL on GP1.
      {"i2c-soft-gpio",
       [](veldrano::ProjectModel& m) {
         Setups().at("i2c")(m);
         m.SSp.IC2sda = "GPIO,0";
         m.SSp.IC2scl = "GPIO,1";
       }},
      // M.S.S.P. page: I2C with the mode no GET or PUT drives (11: the module's firmware-controlled master).
      {"ssp-mode11",
       [](veldrano::ProjectModel& m) {
         Setups().at("i2c")(m);
         m.SSp.SSPmode = 11;
       }},
      // M.S.S.P. page: SPI master at a quarter of the oscillator, on.
      {"spi",
       [](veldrano::ProjectModel& m) {
         m.SSp.IC2Enable = 1;
         m.SSp.SSPmode = 0;
       }},
      // USB 2.0 page: on, with its default identifiers and buffers, serviced from the interrupt; a 20 MHz crystal.
      {"usb",
       [](veldrano::ProjectModel& m) {
         veldrano::ResetUsbSettings(m);
         m.UsbSettings.Enabled = true;
         m.UsbSettings.Interrupt = -1;
         m.OscillatorHz = "20000000";
       }},
      // Timer page: timer 0 on; Interrupt window: its interrupt ticked, TMR0IF as the window lists it.
      {"timer0",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[0] = "TMR0IF";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
         m.TimerSettings[0].Enable = 1;
       }},
      // Interrupt window: timer 0's interrupt ticked, the Timer page as a new project has it.
      {"timer0-ticked",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[0] = "TMR0IF";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
       }},
      // The software serial line at 19200 baud beside timer 0's interrupt, ticked.
      {"usart-soft-19200-timer0",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         Setups().at("timer0-ticked")(m);
         m.Rs232Settings.Cob3 = "19200";
       }},
      // The same at 38400 and 57600 baud.
      {"usart-soft-38400-timer0",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft-19200-timer0")(m);
         m.Rs232Settings.Cob3 = "38400";
       }},
      {"usart-soft-57600-timer0",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft-19200-timer0")(m);
         m.Rs232Settings.Cob3 = "57600";
       }},
      // The software serial line at 19200 baud, nothing ticked.
      {"usart-soft-19200",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         m.Rs232Settings.Cob3 = "19200";
       }},
      // The software serial line at 38400, 57600 and 76800 baud, no interrupt.
      {"usart-soft-38400",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         m.Rs232Settings.Cob3 = "38400";
       }},
      {"usart-soft-57600",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         m.Rs232Settings.Cob3 = "57600";
       }},
      {"usart-soft-76800",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         m.Rs232Settings.Cob3 = "76800";
       }},
      {"usart-soft-14400-timer0",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         Setups().at("timer0-ticked")(m);
         m.Rs232Settings.Cob3 = "14400";
       }},
      {"usart-soft-2400-timer0",
       [](veldrano::ProjectModel& m) {
         Setups().at("usart-soft")(m);
         Setups().at("timer0-ticked")(m);
         m.Rs232Settings.Cob3 = "2400";
       }},
      // Interrupt window of the 12F675: the port-change pin IOC0 ticked.
      {"ioc0",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[0] = "IOC0";
         m.InterruptEnabled[0] = 1;
         m.AnyInterruptEnabled = true;
       }},
      // Interrupt window of the 12F675: GPIF itself ticked, its pin IOC0 listed and not ticked.
      {"gpif",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[0] = "GPIF";
         m.InterruptEnabled[0] = 1;
         m.InterruptFlagBits[1] = "IOC0";
         m.AnyInterruptEnabled = true;
       }},
      // Interrupts page: timer 1 on, on the instruction clock; Interrupt window: its interrupt ticked.
      {"timer1",
       [](veldrano::ProjectModel& m) {
         m.InterruptFlagBits[1] = "TMR1IF";
         m.InterruptEnabled[1] = 1;
         m.AnyInterruptEnabled = true;
         m.TimerSettings[1].Enable = 1;
       }},
      // Each page above with its Enabled row at 0 (False), the rest of it kept ("-off"), and the same with the
      // page's settings as a new fixture has them ("-blank").
      {"usart-off", Off("usart", [](veldrano::ProjectModel& m) { m.Rs232Settings.Cek232 = false; })},
      {"usart-blank", Blank("usart", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.Rs232Settings = f.Rs232Settings;
       })},
      {"lcd-blank", Blank("lcd", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.LcdSettings = f.LcdSettings;
         m.LcdLineAddress = f.LcdLineAddress;
         for (std::size_t k = 0; k < 4; ++k) m.PinAssignment[k] = f.PinAssignment[k];
       })},
      {"keypad-off", Off("keypad", [](veldrano::ProjectModel& m) { m.KeypadSettings.KeybEnable = 0; })},
      // The keyboard page with no code for no key.
      {"keypad-no-code", Off("keypad", [](veldrano::ProjectModel& m) { m.KeypadSettings.CommRet[16].clear(); })},
      // The keyboard page with the key of OUTPUT 3 and INPUT 2 given two characters, or none.
      {"keypad-long-code", Off("keypad", [](veldrano::ProjectModel& m) { m.KeypadSettings.CommRet[6] = "12"; })},
      {"keypad-key-no-code", Off("keypad", [](veldrano::ProjectModel& m) { m.KeypadSettings.CommRet[6].clear(); })},
      {"keypad-long-none", Off("keypad", [](veldrano::ProjectModel& m) { m.KeypadSettings.CommRet[16] = "no"; })},
      {"keypad-blank", Blank("keypad", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.KeypadSettings = f.KeypadSettings;
         for (std::size_t k = 4; k < 12; ++k) m.PinAssignment[k] = f.PinAssignment[k];
       })},
      {"glcd-off", Off("glcd", [](veldrano::ProjectModel& m) { m.GLcd.Enable = false; })},
      {"glcd-blank",
       Blank("glcd", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.GLcd = f.GLcd; })},
      {"matrix-off", Off("matrix", [](veldrano::ProjectModel& m) { m.Matrix.Enable = false; })},
      {"matrix-blank",
       Blank("matrix", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.Matrix = f.Matrix; })},
      {"i2c-off", Off("i2c", [](veldrano::ProjectModel& m) { m.SSp.IC2Enable = 0; })},
      {"i2c-blank", Blank("i2c", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.SSp = f.SSp; })},
      {"display-off", Off("display", [](veldrano::ProjectModel& m) { m.DisplaySettings.DispEnable = 0; })},
      {"display-blank", Blank("display", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.DisplaySettings = f.DisplaySettings;
       })},
      {"motor-off", Off("motor", [](veldrano::ProjectModel& m) { m.Mot[0].Enable = 0; })},
      {"motor-blank",
       Blank("motor", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.Mot = f.Mot; })},
      {"codec-off", Off("codec", [](veldrano::ProjectModel& m) { m.Mm53200Settings.Abi53200 = false; })},
      {"codec-blank", Blank("codec", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.Mm53200Settings = f.Mm53200Settings;
       })},
      {"rc5-off", Off("rc5", [](veldrano::ProjectModel& m) { m.Rc5.Enabled = false; })},
      {"rc5-blank", Blank("rc5", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.Rc5 = f.Rc5; })},
      {"gp2-off", Off("gp2", [](veldrano::ProjectModel& m) { m.GP2.Enable = false; })},
      {"gp2-blank", Blank("gp2", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.GP2 = f.GP2; })},
      {"onewire-off", Off("onewire", [](veldrano::ProjectModel& m) { m.OWire.Enable = false; })},
      {"onewire-blank",
       Blank("onewire", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) { m.OWire = f.OWire; })},
      {"usb-off", Off("usb", [](veldrano::ProjectModel& m) { m.UsbSettings.Enabled = false; })},
      {"usb-blank", Blank("usb", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.UsbSettings = f.UsbSettings;
       })},
      {"counter-off", Off("counter", [](veldrano::ProjectModel& m) { m.CounterSettings[0].ENABLE = 0; })},
      {"counter-blank", Blank("counter", [](veldrano::ProjectModel& m, const veldrano::ProjectModel& f) {
         m.CounterSettings = f.CounterSettings;
       })},
      // Counter page: counter 0 on, a BYTE counting rising edges of RB4 (GP0 on the 12F675); nothing ticked in the
      // Interrupt window.
      {"counter",
       [](veldrano::ProjectModel& m) {
         m.CounterSettings[0] = {1, 0, 1};
         m.PinDirection[0][0] = 1;
         m.PinDirection[1][4] = 1;
       }},
      // A/D page of the 12F675 as "adc-all", with GP4 (channel 3) an output.
      {"adc-all-gp4-output",
       [](veldrano::ProjectModel& m) {
         Setups().at("adc-all")(m);
         m.PinDirection[0][4] = 0;
       }},
      // Pin Out window: RB4 an input.
      {"rb4-input", [](veldrano::ProjectModel& m) { m.PinDirection[1][4] = 1; }},
      // The same on a chip of GPIO pins: GP4 an input.
      {"rb4-input-gpio", [](veldrano::ProjectModel& m) { m.PinDirection[0][4] = 1; }},
      // Comparator page: the voltage reference's Enabled row True.
      {"vref-on", [](veldrano::ProjectModel& m) { m.VrefSettings.ENABLE = 1; }},
      // Keyboard page with its pins only: the key codes a new project has.
      {"keypad-pins",
       [](veldrano::ProjectModel& m) {
         veldrano::ProjectModel fresh;
         veldrano::ClearProjectSettings(fresh);
         m.KeypadSettings.CommRet = fresh.KeypadSettings.CommRet;
         for (std::size_t k = 0; k < 8; ++k) {
           m.KeypadSettings.Cek6[k] = 1;
           m.PinAssignment[4 + k] = "PORTC," + std::to_string(k);
         }
         m.KeypadSettings.KeybEnable = 1;
         for (int bit = 4; bit < 8; ++bit) m.PinDirection[2][bit] = 1;
       }},
  };
  return setups;
}

}  // namespace

std::vector<Example> Examples() {
  static const std::regex kExample(
      R"re(<pre class="example" data-device="([^"]+)"(?: data-setup="([^"]+)")?>([\s\S]*?)</pre>)re");
  std::vector<Example> examples;
  for (const auto& page : Pages()) {
    const std::string html = ReadFile(page);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kExample); it != std::sregex_iterator(); ++it) {
      Example e{page.filename().string(), "", {}, "", {}, {}};
      std::istringstream setups((*it)[2].str());
      for (std::string word; setups >> word;) {
        const auto colon = word.find(':');
        if (colon == std::string::npos) e.setup = word;
        else e.setups[word.substr(0, colon)] = word.substr(colon + 1);
      }
      std::istringstream chips((*it)[1].str());
      for (std::string chip; chips >> chip;) e.devices.push_back(chip);
      if (!e.devices.empty()) e.device = e.devices.front();
      std::istringstream text(Unescape((*it)[3].str()));
      for (std::string line; std::getline(text, line);) e.lines.push_back(line);
      examples.push_back(std::move(e));
    }
  }
  return examples;
}

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("help_pages_" + std::to_string(::getpid())) / name;
}

Example ExampleOf(const std::string& page, std::size_t index) {
  std::size_t seen = 0;
  for (Example& e : Examples())
    if (e.page == page && seen++ == index) return e;
  return {};
}

bool HasSetup(const std::string& name) { return Setups().count(name) != 0; }

SheetSetup SetupNamed(const std::string& name) {
  const SheetSetup setup = Setups().at(name);
  if (!setup) return {};
  return [setup](veldrano::ProjectModel& m) {
    setup(m);
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
  };
}

SheetSetup With(const std::string& name, std::function<void(veldrano::ProjectModel&)> change) {
  return [name, change](veldrano::ProjectModel& m) {
    if (const SheetSetup setup = SetupNamed(name)) setup(m);
    change(m);
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw std::runtime_error("settings not saved");
  };
}

std::string Compiled::Report() const {
  std::string report;
  for (const std::string& t : texts) report += "  " + t + "\n";
  return report;
}

namespace {

bool TotalErrors(const std::vector<std::string>& texts, const std::string& total) {
  for (const std::string& t : texts)
    if (t.find("Total errors") != std::string::npos) return vb::Trim(t) == total;
  return false;
}

}  // namespace

bool Compiled::Clean() const { return TotalErrors(texts, "Total errors = 0"); }

bool Compiled::OneError() const { return TotalErrors(texts, "Total errors = 1"); }

Compiled CompileLines(const std::vector<std::string>& lines, const std::string& device, const std::string& setup,
                      const std::string& oscillatorHz) {
  return CompileLines(lines, device, SetupNamed(setup), oscillatorHz);
}

Compiled CompileLines(const std::vector<std::string>& lines, const std::string& device, const SheetSetup& setup,
                      const std::string& oscillatorHz) {
  veldrano::compiler::testing::CompileFixture fx(lines, -1, device);
  fx.model->OscillatorHz = oscillatorHz;
  if (setup) setup(*fx.model);
  veldrano::compiler::CompileProject(*fx.compiler);
  return {fx.diagnostics.lines, fx.diagnostics.lineNumbers, fx.model->device, fx.Asm()};
}

}  // namespace helptest
