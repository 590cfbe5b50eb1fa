#include "veldrano/sheet/lists/fixed_lists.h"

#include <string>
#include <vector>

namespace veldrano::sheet {

namespace {

struct FixedList {
  const char* key;
  std::vector<const char*> items;
  const char* subItem = "";
  int column1Width = kListWidth;
  int column2Width = 0;
};

const std::vector<FixedList>& FixedLists() {
  static const std::vector<FixedList> lists = {
      {"0816bit", {"0", "8", "16"}},
      {"824bit", {"8 Bit", "16 Bit", "24 Bit"}},
      {"abidisabi", {"False", "True"}},
      {"ans",
       {"No pins configured for analog input", "GP2/AN2 configured as an analog input",
        "GP2/AN2 and GP0/AN0 configured as analog inputs",
        "GP2/AN2, GP1/AN1 and GP0/AN0 configured as analog inputs"}},
      {"bit12", {"1", "2"}},
      {"bit18", {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"cacopwm", {"Disabled", "Capture", "Compare", "PWM"}},
      {"capture", {"Every falling edge", "Every rising edge", "Every 4th rising edge", "Every 16th rising edge"}},
      {"cmcon", {"000", "001", "010", "011", "100", "101", "110", "111"}},
      {"compare",
       {"CCP ON + Interrupt", "CCP OFF + Interrupt", "Interrupt",
        "Interrupt + Reset Tmr1 + start A/D conversion"}},
      {"dots", {"587", "5810"}},
      {"edge", {"Falling edge", "Rising edge"}},
      {"gpwu", {"Enable Wake-up on Pin Change", "Disable Wake-up on Pin Change"}},
      {"memkbit", {"2", "16", "256"}, "Kbit", 1000, 2000},
      {"pcfg",
       {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111", "1000", "1001", "1010", "1011", "1100",
        "1101", "1110", "1111"}},
      {"post1128", {"1:1", "1:2", "1:4", "1:8", "1:16", "1:32", "1:64", "1:128"}},
      {"post116",
       {"1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "1:9", "1:10", "1:11", "1:12", "1:13", "1:14",
        "1:15", "1:16"}},
      {"pre116", {"1:1", "1:4", "1:16"}},
      {"pre1256", {"1:2", "1:4", "1:8", "1:16", "1:32", "1:64", "1:128", "1:256"}},
      {"pre18", {"1:1", "1:2", "1:4", "1:8"}},
      {"pulup", {"Pull-ups enabled PORT/GPIO", "Pull-ups disabled PORT/GPIO"}},
      {"pwm",
       {"PxA,PxB active high; PxC,PxD active high;", "PxA,PxB active high; PxC,PxD active low;",
        "PxA,PxB active low; PxC,PxD active high;", "PxA,PxB active low; PxC,PxD active low;"}},
      {"pwmout",
       {"Single output; PxA modulated; PxB, PxC, PxD assigned as port pins",
        "Full-bridge output forward; PxD modulated; PxA active; PxB, PxC inactive",
        "Half-bridge output; PxA, PxB modulated with deadband control; PxC, PxD assigned as port pins",
        "Full-bridge output reverse; PxB modulated; PxC active; PxA, PxD inactive"}},
      {"spibus", {"0,0", "0,1", "1,0", "1,1"}},
      // Code k is the 4-bit mode value k.
      {"sspmode",
       {"SPI Master Mode, clock = FOSC/4", "SPI Master Mode, clock = FOSC/16", "SPI Master Mode, clock = FOSC/64",
        "SPI Master Mode, clock = TMR2 output/2", "SPI Slave Mode, clock = SCK pin. SS pin control enabled.",
        "SPI Slave Mode, clock = SCK pin. SS pin control disabled. SS can be used as I/Opin",
        "I 2 C Slave Mode, 7-bit address", "I 2 C Slave Mode, 10-bit address",
        "I 2 C Master Mode, clock = FOSC / (4 * (SSPADD+1) )", "Reserved", "Reserved",
        "I 2 C firmware controlled master mode (Slave idle)", "Reserved", "Reserved",
        "I 2 C Slave Mode, 7-bit address with Start and Stop bit interrupts enabled",
        "I 2 C Slave Mode, 10-bit address with Start and Stop bit interrupts enabled"}},
      {"tmr1gate",
       {"Disabled", "Timer1 gate source is Comparator 2 Output",
        "Timer1 gate source is T1G pin (T1G pin must be configured as digital input)"}},
      {"tmr3ccp1",
       {"Timer1 is source for CCP/ECCP modules", "Timer3 is source for  CCP2/ECCP1 and Timer1 for  CCP1",
        "Timer3 is source for CCP/ECCP modules"}},
      {"tmr3ccp5",
       {"Timer1 and Timer2 is source for CCP modules",
        "Timer3 and Timer4 is source for CCP 2/5 Timer1 and Timer2 is source for CCP 1",
        "Timer3 and Timer4 is source for CCP 3/5 Timer1 and Timer2 is source for CCP 1/2",
        "Timer3 and Timer4 is source for CCP 1/5"}},
      {"vcfg",
       {"00 Avdd / Avss", "01 External Vref+ / Avss", "10 Avdd External / Vref-",
        "11 External Vref+ / External Vref-"}},
      {"zerouno", {"0", "1"}},
  };
  return lists;
}

}  // namespace

ChoiceLoader FixedListLoader(std::string_view key) {
  for (const FixedList& fixed : FixedLists()) {
    if (key != fixed.key) continue;
    return [&fixed](WizardContext&, ChoiceList& list) {
      list.gridLines = false;
      if (fixed.column1Width != kListWidth) list.SetColumnWidths(fixed.column1Width, fixed.column2Width);
      for (const char* item : fixed.items) list.Add(item, fixed.subItem);
    };
  }
  return {};
}

}  // namespace veldrano::sheet
