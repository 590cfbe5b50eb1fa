/*
 * Builds a plain SimDevice description for each supported part: memory ranges, mirrors, register
 * names, ports and interrupt sources. SimDeviceFor upper-cases the requested name, searches
 * kPresets and calls the matching function, so each request gets a freshly built value that the
 * caller may change. Close relatives start from a copy of another part and overwrite what differs,
 * so an edit to 10F200, 16F877A or 18F2550 also reaches the part derived from it. The 18-series
 * parts share two helpers, one for the common core values and one for ports and pin interrupts.
 * PresetNames reads the same table, which keeps lookup and listing in step.
 */
#include "sim_device.h"

#include "sim_error.h"

namespace qorsim {

namespace {

// The 14-bit parts: INT on RB0 (INTCON.INTF, OPTION_REG.INTEDG), change on RB7:RB4.
constexpr uint32_t kIntcon14 = 0x0B, kOption14 = 0x81;
// The 18-series: INT0..INT2 on RB0..RB2, change on RB7:RB4.
constexpr uint32_t kIntcon3 = 0xFF0, kIntcon2 = 0xFF1, kIntcon = 0xFF2;

// Assigns both lists, so anything a caller put there before is lost. The edge entry says that RB0
// sets bit 1 of INTCON, on the edge chosen by bit 6 of OPTION_REG. The change entry watches the
// fixed mask 0xF0, with select 0 meaning that no register narrows it.
void MidrangePortB(SimDevice& d) {
  d.edgeInterrupts = {{"RB0", kIntcon14, 0x02, kOption14, 0x40}};
  d.changeInterrupts = {{"RB", 0xF0, 0, kIntcon14, 0x01}};
}

// Ports A..E of the 18-series at their fixed addresses, `pins` per port (0: none).
void Series18Ports(SimDevice& d, const uint8_t (&pins)[5]) {
  // The index ties a prefix to its addresses, so the order must stay A to E.
  static const char* kPrefix[5] = {"RA", "RB", "RC", "RD", "RE"};
  // The three register groups run in parallel, nine addresses apart: i = 1 gives PORTB 0xF81, LATB
  // 0xF8A and TRISB 0xF93. Entries are appended, so a device that already has ports must clear
  // them before calling this.
  for (uint32_t i = 0; i < 5; ++i)
    if (pins[i]) d.ports.push_back({kPrefix[i], 0xF80 + i, 0xF89 + i, 0xF92 + i, pins[i]});
  // The flags and the edge-select bits run in opposite directions and the flags span two
  // registers: INT0 is flagged in INTCON, INT1 and INT2 in bits 0 and 1 of INTCON3, while their
  // edge bits are 6, 5 and 4 of INTCON2. Unlike the ports, these lists are replaced on each call.
  d.edgeInterrupts = {{"RB0", kIntcon, 0x02, kIntcon2, 0x40},
                      {"RB1", kIntcon3, 0x01, kIntcon2, 0x20},
                      {"RB2", kIntcon3, 0x02, kIntcon2, 0x10}};
  d.changeInterrupts = {{"RB", 0xF0, 0, kIntcon, 0x01}};
}

// Common starting point of the 18-series parts. It leaves RAM, special registers, names and ports
// empty, and the caller has to fill them: with both range lists empty, every cell would count as
// implemented.
SimDevice Series18(const std::string& name) {
  SimDevice d;
  d.name = name;
  d.core = CoreKind::k18Series;
  d.programWords = 16384;
  // 16 banks of 256 give the 4096 data addresses 0x000..0xFFF, which the special registers fill
  // from the top down.
  d.banks = 16;
  d.bankSize = 256;
  // Access-bank offsets 0x00..0x5F reach RAM and 0x60..0xFF reach the special registers at
  // 0xF60..0xFFF. A part with another split overrides this.
  d.accessSplit = 0x60;
  // Each entry is in the order flags, enables, priorities: PIR1, PIE1, IPR1, then PIR2, PIE2,
  // IPR2. The enable address is the lowest of the three, so the numbers do not ascend.
  d.peripheralInterrupts = {{0xF9E, 0xF9D, 0xF9F}, {0xFA1, 0xFA0, 0xFA2}};
  return d;
}

}  // namespace

// The smallest part, with 16 bytes of RAM. Device12F508 builds on this description.
SimDevice Device10F200() {
  SimDevice d;
  d.name = "10F200";
  d.core = CoreKind::k12Bit;
  d.programWords = 256;
  d.banks = 1;
  d.bankSize = 32;
  d.sfr = {{0x00, 0x06}};
  d.ram = {{0x10, 0x1F}};
  // Five FSR bits exist and the upper three read as 1, so an FSR loaded with 0x05 reads back as
  // 0xE5.
  d.fsrImplemented = 0x1F;
  // Replaces the default list 5, 6, 7, leaving file 6 as the one the TRIS instruction accepts.
  d.trisPorts = {6};
  d.registers = {{"OSCCAL", 0x05}, {"GPIO", 0x06}};
  // There is no separate latch, so the port and latch addresses are equal. The direction latch is
  // not in data memory and gets the address 0x10106, beyond all data addresses.
  d.ports = {{"GP", 0x06, 0x06, kRegTris + 6, 0x0F}};
  return d;
}

// Keeps the register names, special registers, FSR width and TRIS file of the 10F200. The larger
// RAM starts directly after GPIO at 0x07 and holds 25 bytes.
SimDevice Device12F508() {
  SimDevice d = Device10F200();
  d.name = "12F508";
  d.programWords = 512;
  d.ram = {{0x07, 0x1F}};
  // Widens the port from GP0..GP3 to GP0..GP5. Index 0 relies on the copied description having its
  // single port there.
  d.ports[0].pins = 0x3F;
  return d;
}

// Without a port C, file 7 is the first RAM byte here. The TRIS list must therefore stop at 6, as
// its default would also accept 7.
SimDevice Device16F54() {
  SimDevice d;
  d.name = "16F54";
  d.core = CoreKind::k12Bit;
  d.programWords = 512;
  d.banks = 1;
  d.bankSize = 32;
  d.sfr = {{0x00, 0x06}};
  d.ram = {{0x07, 0x1F}};
  d.fsrImplemented = 0x1F;
  d.trisPorts = {5, 6};
  d.registers = {{"PORTA", 0x05}, {"PORTB", 0x06}};
  d.ports = {{"RA", 0x05, 0x05, kRegTris + 5, 0x0F}, {"RB", 0x06, 0x06, kRegTris + 6, 0xFF}};
  return d;
}

// The first part here with banked 12-bit memory: four banks of 32.
SimDevice Device16F57() {
  SimDevice d;
  d.name = "16F57";
  d.core = CoreKind::k12Bit;
  d.programWords = 2048;
  d.banks = 4;
  d.bankSize = 32;
  d.sfr = {{0x00, 0x07}};
  // 24 bytes in bank 0 and 16 in the upper half of each further bank make 72. The lower halves of
  // banks 1..3 are in neither list, because the ranges name cells as they stand after mirroring.
  d.ram = {{0x08, 0x1F}, {0x30, 0x3F}, {0x50, 0x5F}, {0x70, 0x7F}};
  // Seven bits are needed to address 4 * 32 = 128 locations, so just bit 7 reads as 1.
  d.fsrImplemented = 0x7F;
  d.trisPorts = {5, 6, 7};
  d.registers = {{"PORTA", 0x05}, {"PORTB", 0x06}, {"PORTC", 0x07}};
  d.ports = {{"RA", 0x05, 0x05, kRegTris + 5, 0x0F},
             {"RB", 0x06, 0x06, kRegTris + 6, 0xFF},
             {"RC", 0x07, 0x07, kRegTris + 7, 0xFF}};
  return d;
}

// The ranges leave out 0x07 and 0x87, which have no register on this part, and the bank 1 views of
// registers already listed in bank 0.
SimDevice Device16F84A() {
  SimDevice d;
  d.name = "16F84A";
  d.core = CoreKind::k14Bit;
  d.programWords = 1024;
  d.banks = 2;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x06}, {0x08, 0x0B}, {0x81, 0x81}, {0x85, 0x86}, {0x88, 0x89}};
  d.ram = {{0x0C, 0x4F}};
  // The whole RAM shows up again in bank 1: 0x90 is 0x0C + (0x90 - 0x8C) = 0x10. Without this
  // entry, code that runs with bank 1 selected would miss its variables.
  d.mirrors = {{0x8C, 0xCF, 0x0C}};
  d.registers = {{"EEDATA", 0x08}, {"EEADR", 0x09}, {"EECON1", 0x88}, {"EECON2", 0x89}};
  d.peripheralInterrupts = {{0x88, 0x88, 0, 0x10}};  // EEIF = EECON1<4>, enabled by EEIE = INTCON<6>
  d.ports = {{"RA", 0x05, 0x05, 0x85, 0x1F}, {"RB", 0x06, 0x06, 0x86, 0xFF}};
  MidrangePortB(d);
  return d;
}

// RAM is 96 + 80 + 48 = 224 bytes. Bank 3 adds none of its own.
SimDevice Device16F628A() {
  SimDevice d;
  d.name = "16F628A";
  d.core = CoreKind::k14Bit;
  d.programWords = 2048;
  d.banks = 4;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x06}, {0x0A, 0x0C}, {0x0E, 0x12}, {0x15, 0x1A}, {0x1F, 0x1F}, {0x81, 0x81},
           {0x85, 0x86}, {0x8C, 0x8C}, {0x8E, 0x8E}, {0x92, 0x92}, {0x98, 0x9D}, {0x9F, 0x9F}};
  d.ram = {{0x20, 0x7F}, {0xA0, 0xEF}, {0x120, 0x14F}};
  // The first three entries make 0x70..0x7F common to all banks, so 0x1F5 is the cell 0x75. The
  // single-address ones repeat TMR0 and PORTB in bank 2 and OPTION_REG and TRISB in bank 3.
  d.mirrors = {{0xF0, 0xFF, 0x70},   {0x170, 0x17F, 0x70}, {0x1F0, 0x1FF, 0x70},
               {0x101, 0x101, 0x01}, {0x106, 0x106, 0x06}, {0x181, 0x181, 0x81},
               {0x186, 0x186, 0x86}};
  // PIR1 is paired with PIE1 bit for bit. The zero stands for no priority register, and `only`
  // keeps its default, so all eight bits count as sources.
  d.peripheralInterrupts = {{0x0C, 0x8C, 0}};
  d.registers = {{"PIR1", 0x0C},   {"TMR1L", 0x0E},   {"TMR1H", 0x0F},   {"T1CON", 0x10},
                 {"TMR2", 0x11},   {"T2CON", 0x12},   {"CCPR1L", 0x15},  {"CCPR1H", 0x16},
                 {"CCP1CON", 0x17}, {"RCSTA", 0x18},  {"TXREG", 0x19},   {"RCREG", 0x1A},
                 {"CMCON", 0x1F},  {"PIE1", 0x8C},    {"PCON", 0x8E},    {"PR2", 0x92},
                 {"TXSTA", 0x98},  {"SPBRG", 0x99},   {"EEDATA", 0x9A},  {"EEADR", 0x9B},
                 {"EECON1", 0x9C}, {"EECON2", 0x9D},  {"VRCON", 0x9F}};
  d.ports = {{"RA", 0x05, 0x05, 0x85, 0xFF}, {"RB", 0x06, 0x06, 0x86, 0xFF}};
  MidrangePortB(d);
  return d;
}

// An 8-pin part whose port is called GP, so the interrupt lists are written out here instead of
// coming from MidrangePortB, which names RB pins.
SimDevice Device12F675() {
  SimDevice d;
  d.name = "12F675";
  d.core = CoreKind::k14Bit;
  d.programWords = 1024;
  d.banks = 2;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x05}, {0x0A, 0x0C}, {0x0E, 0x10}, {0x19, 0x19}, {0x1E, 0x1F}, {0x81, 0x81},
           {0x85, 0x85}, {0x8C, 0x8C}, {0x8E, 0x8E}, {0x90, 0x90}, {0x95, 0x96}, {0x99, 0x9F}};
  d.ram = {{0x20, 0x5F}};
  // Bank 1 shows the same 64 bytes, so 0xA0 is 0x20 and 0xDF is 0x5F.
  d.mirrors = {{0xA0, 0xDF, 0x20}};
  d.peripheralInterrupts = {{0x0C, 0x8C, 0}};
  d.registers = {{"GPIO", 0x05},   {"PIR1", 0x0C},   {"TMR1L", 0x0E},  {"TMR1H", 0x0F},
                 {"T1CON", 0x10},  {"CMCON", 0x19},  {"ADRESH", 0x1E}, {"ADCON0", 0x1F},
                 {"TRISIO", 0x85}, {"PIE1", 0x8C},   {"PCON", 0x8E},   {"OSCCAL", 0x90},
                 {"WPU", 0x95},    {"IOC", 0x96},    {"VRCON", 0x99},  {"EEDATA", 0x9A},
                 {"EEADR", 0x9B},  {"EECON1", 0x9C}, {"EECON2", 0x9D}, {"ADRESL", 0x9E},
                 {"ANSEL", 0x9F}};
  d.ports = {{"GP", 0x05, 0x05, 0x85, 0x3F}};
  d.edgeInterrupts = {{"GP2", kIntcon14, 0x02, kOption14, 0x40}};
  // No pin is fixed: the IOC register at 0x96 chooses them at run time. With IOC = 0x09, GP0 and
  // GP3 are watched.
  d.changeInterrupts = {{"GP", 0, 0x96, kIntcon14, 0x01}};
  return d;
}

// RAM is 96 + 80 + 96 + 96 = 368 bytes. Banks 2 and 3 start theirs at offset 0x10, which is why
// the special registers there end by 0x10F and 0x18D.
SimDevice Device16F88() {
  SimDevice d;
  d.name = "16F88";
  d.core = CoreKind::k14Bit;
  d.programWords = 4096;
  d.banks = 4;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x06}, {0x0A, 0x1A}, {0x1E, 0x1F}, {0x81, 0x81}, {0x85, 0x86},
           {0x8C, 0x90}, {0x92, 0x94}, {0x98, 0x99}, {0x9B, 0x9F}, {0x105, 0x105},
           {0x10C, 0x10F}, {0x18C, 0x18D}};
  d.ram = {{0x20, 0x7F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}};
  d.mirrors = {{0xF0, 0xFF, 0x70},   {0x170, 0x17F, 0x70}, {0x1F0, 0x1FF, 0x70},
               {0x101, 0x101, 0x01}, {0x106, 0x106, 0x06}, {0x181, 0x181, 0x81},
               {0x186, 0x186, 0x86}};
  // Two flag registers, each with the enable register 0x80 above it in bank 1.
  d.peripheralInterrupts = {{0x0C, 0x8C, 0}, {0x0D, 0x8D, 0}};
  d.registers = {{"PIR1", 0x0C},    {"PIR2", 0x0D},    {"TMR1L", 0x0E},   {"TMR1H", 0x0F},
                 {"T1CON", 0x10},   {"TMR2", 0x11},    {"T2CON", 0x12},   {"SSPBUF", 0x13},
                 {"SSPCON", 0x14},  {"CCPR1L", 0x15},  {"CCPR1H", 0x16},  {"CCP1CON", 0x17},
                 {"RCSTA", 0x18},   {"TXREG", 0x19},   {"RCREG", 0x1A},   {"ADRESH", 0x1E},
                 {"ADCON0", 0x1F},  {"PIE1", 0x8C},    {"PIE2", 0x8D},    {"PCON", 0x8E},
                 {"OSCCON", 0x8F},  {"OSCTUNE", 0x90}, {"PR2", 0x92},     {"SSPADD", 0x93},
                 {"SSPSTAT", 0x94}, {"TXSTA", 0x98},   {"SPBRG", 0x99},   {"ANSEL", 0x9B},
                 {"CMCON", 0x9C},   {"CVRCON", 0x9D},  {"ADRESL", 0x9E},  {"ADCON1", 0x9F},
                 {"WDTCON", 0x105}, {"EEDATA", 0x10C}, {"EEADR", 0x10D},  {"EEDATH", 0x10E},
                 {"EEADRH", 0x10F}, {"EECON1", 0x18C}, {"EECON2", 0x18D}};
  d.ports = {{"RA", 0x05, 0x05, 0x85, 0xFF}, {"RB", 0x06, 0x06, 0x86, 0xFF}};
  MidrangePortB(d);
  return d;
}

// Device16F876A copies this description and edits it, relying on the register spellings and the
// port order below.
SimDevice Device16F877A() {
  SimDevice d;
  d.name = "16F877A";
  d.core = CoreKind::k14Bit;
  d.programWords = 8192;
  d.banks = 4;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x1F}, {0x81, 0x8E}, {0x91, 0x94}, {0x98, 0x99}, {0x9C, 0x9F},
           {0x10C, 0x10F}, {0x18C, 0x18D}};
  d.ram = {{0x20, 0x7F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}};
  d.mirrors = {{0xF0, 0xFF, 0x70},   {0x170, 0x17F, 0x70}, {0x1F0, 0x1FF, 0x70},
               {0x101, 0x101, 0x01}, {0x106, 0x106, 0x06}, {0x181, 0x181, 0x81},
               {0x186, 0x186, 0x86}};
  d.peripheralInterrupts = {{0x0C, 0x8C, 0}, {0x0D, 0x8D, 0}};
  // PORTA, PORTB and their TRIS registers are not named, since this list is for names beyond the
  // core's own table.
  d.registers = {{"PORTC", 0x07},  {"PORTD", 0x08},   {"PORTE", 0x09},   {"PIR1", 0x0C},
                 {"PIR2", 0x0D},   {"TMR1L", 0x0E},   {"TMR1H", 0x0F},   {"T1CON", 0x10},
                 {"TMR2", 0x11},   {"T2CON", 0x12},   {"SSPBUF", 0x13},  {"SSPCON", 0x14},
                 {"CCPR1L", 0x15}, {"CCPR1H", 0x16},  {"CCP1CON", 0x17}, {"RCSTA", 0x18},
                 {"TXREG", 0x19},  {"RCREG", 0x1A},   {"CCPR2L", 0x1B},  {"CCPR2H", 0x1C},
                 {"CCP2CON", 0x1D}, {"ADRESH", 0x1E}, {"ADCON0", 0x1F},  {"TRISC", 0x87},
                 {"TRISD", 0x88},  {"TRISE", 0x89},   {"PIE1", 0x8C},    {"PIE2", 0x8D},
                 {"PCON", 0x8E},   {"SSPCON2", 0x91}, {"PR2", 0x92},     {"SSPADD", 0x93},
                 {"SSPSTAT", 0x94}, {"TXSTA", 0x98},  {"SPBRG", 0x99},   {"CMCON", 0x9C},
                 {"CVRCON", 0x9D}, {"ADRESL", 0x9E},  {"ADCON1", 0x9F},  {"EEDATA", 0x10C},
                 {"EEADR", 0x10D}, {"EEDATH", 0x10E}, {"EEADRH", 0x10F}, {"EECON1", 0x18C},
                 {"EECON2", 0x18D}};
  d.ports = {{"RA", 0x05, 0x05, 0x85, 0x3F}, {"RB", 0x06, 0x06, 0x86, 0xFF},
             {"RC", 0x07, 0x07, 0x87, 0xFF}, {"RD", 0x08, 0x08, 0x88, 0xFF},
             {"RE", 0x09, 0x09, 0x89, 0x07}};
  MidrangePortB(d);
  return d;
}

// The 28-pin 16F877A: no PORTD, PORTE and their TRIS registers.
SimDevice Device16F876A() {
  SimDevice d = Device16F877A();
  d.name = "16F876A";
  // Splits the ranges of the larger part so that 0x08, 0x09, 0x88 and 0x89 have no cells.
  d.sfr = {{0x00, 0x07}, {0x0A, 0x1F}, {0x81, 0x87}, {0x8C, 0x8E}, {0x91, 0x94}, {0x98, 0x99},
           {0x9C, 0x9F}, {0x10C, 0x10F}, {0x18C, 0x18D}};
  // The names must go along with the cells. A name left behind would still resolve, and reading it
  // would quietly give 0 instead of failing as an unknown register.
  std::erase_if(d.registers, [](const auto& r) {
    return r.first == "PORTD" || r.first == "PORTE" || r.first == "TRISD" || r.first == "TRISE";
  });
  // Keeps RA, RB and RC, the first three entries, so it depends on the order in Device16F877A.
  d.ports.resize(3);
  return d;
}

// RAM is 0x000..0x5FF, six full banks or 1536 bytes.
SimDevice Device18F452() {
  SimDevice d = Series18("18F452");
  // Overrides the shared 0x60. Access offset 0x70 is RAM on this part, while on the others of the
  // series it means 0xF70.
  d.accessSplit = 0x80;
  d.sfr = {{0xF80, 0xF84}, {0xF89, 0xF8D}, {0xF92, 0xF96}, {0xF9D, 0xFA2}, {0xFA6, 0xFA9},
           {0xFAB, 0xFAF}, {0xFB1, 0xFB3}, {0xFBA, 0xFBF}, {0xFC1, 0xFD3}, {0xFD5, 0xFFF}};
  d.ram = {{0x000, 0x5FF}};
  d.registers = {{"EECON1", 0xFA6},  {"EECON2", 0xFA7},  {"EEDATA", 0xFA8},  {"EEADR", 0xFA9},
                 {"RCSTA", 0xFAB},   {"TXSTA", 0xFAC},   {"TXREG", 0xFAD},   {"RCREG", 0xFAE},
                 {"SPBRG", 0xFAF},   {"T3CON", 0xFB1},   {"TMR3L", 0xFB2},   {"TMR3H", 0xFB3},
                 {"CCP2CON", 0xFBA}, {"CCPR2L", 0xFBB},  {"CCPR2H", 0xFBC},  {"CCP1CON", 0xFBD},
                 {"CCPR1L", 0xFBE},  {"CCPR1H", 0xFBF},  {"ADCON1", 0xFC1},  {"ADCON0", 0xFC2},
                 {"ADRESL", 0xFC3},  {"ADRESH", 0xFC4},  {"SSPCON2", 0xFC5}, {"SSPCON1", 0xFC6},
                 {"SSPSTAT", 0xFC7}, {"SSPADD", 0xFC8},  {"SSPBUF", 0xFC9},  {"T2CON", 0xFCA},
                 {"PR2", 0xFCB},     {"TMR2", 0xFCC},    {"T1CON", 0xFCD},   {"TMR1L", 0xFCE},
                 {"TMR1H", 0xFCF},   {"WDTCON", 0xFD1},  {"LVDCON", 0xFD2},  {"OSCCON", 0xFD3}};
  // The masks are for ports A to E: seven pins on RA and three on RE, with B, C and D complete.
  Series18Ports(d, {0x7F, 0xFF, 0xFF, 0xFF, 0x07});
  return d;
}

// Has the RAM size of the 18F452 but keeps the shared access split of 0x60, and its ranges add
// registers such as OSCTUNE, ADCON2 and BAUDCON.
SimDevice Device18F4520() {
  SimDevice d = Series18("18F4520");
  d.sfr = {{0xF80, 0xF84}, {0xF89, 0xF8D}, {0xF92, 0xF96}, {0xF9B, 0xF9B}, {0xF9D, 0xFA2},
           {0xFA6, 0xFA9}, {0xFAB, 0xFB8}, {0xFBA, 0xFD3}, {0xFD5, 0xFFF}};
  d.ram = {{0x000, 0x5FF}};
  d.registers = {{"OSCTUNE", 0xF9B}, {"EECON1", 0xFA6},  {"EECON2", 0xFA7},  {"EEDATA", 0xFA8},
                 {"EEADR", 0xFA9},   {"RCSTA", 0xFAB},   {"TXSTA", 0xFAC},   {"TXREG", 0xFAD},
                 {"RCREG", 0xFAE},   {"SPBRG", 0xFAF},   {"SPBRGH", 0xFB0},  {"T3CON", 0xFB1},
                 {"TMR3L", 0xFB2},   {"TMR3H", 0xFB3},   {"CMCON", 0xFB4},   {"CVRCON", 0xFB5},
                 {"ECCP1AS", 0xFB6}, {"PWM1CON", 0xFB7}, {"BAUDCON", 0xFB8}, {"CCP2CON", 0xFBA},
                 {"CCPR2L", 0xFBB},  {"CCPR2H", 0xFBC},  {"CCP1CON", 0xFBD}, {"CCPR1L", 0xFBE},
                 {"CCPR1H", 0xFBF},  {"ADCON2", 0xFC0},  {"ADCON1", 0xFC1},  {"ADCON0", 0xFC2},
                 {"ADRESL", 0xFC3},  {"ADRESH", 0xFC4},  {"SSPCON2", 0xFC5}, {"SSPCON1", 0xFC6},
                 {"SSPSTAT", 0xFC7}, {"SSPADD", 0xFC8},  {"SSPBUF", 0xFC9},  {"T2CON", 0xFCA},
                 {"PR2", 0xFCB},     {"TMR2", 0xFCC},    {"T1CON", 0xFCD},   {"TMR1L", 0xFCE},
                 {"TMR1H", 0xFCF},   {"WDTCON", 0xFD1},  {"HLVDCON", 0xFD2}, {"OSCCON", 0xFD3}};
  Series18Ports(d, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  return d;
}

// The USB parts: 2 KB of RAM (banks 4..7 are the USB RAM) and the USB registers.
SimDevice Device18F2550() {
  SimDevice d = Series18("18F2550");
  // The first range runs from the USB registers straight into PORTA..PORTC at 0xF80..0xF82. It
  // skips PORTD at 0xF83 and takes PORTE at 0xF84 on its own.
  d.sfr = {{0xF66, 0xF82}, {0xF84, 0xF84}, {0xF89, 0xF8B}, {0xF92, 0xF94}, {0xF9B, 0xF9B},
           {0xF9D, 0xFA2}, {0xFA6, 0xFA9}, {0xFAB, 0xFB5}, {0xFB8, 0xFB8}, {0xFBA, 0xFD3},
           {0xFD5, 0xFFF}};
  d.ram = {{0x000, 0x7FF}};
  d.registers = {{"UFRML", 0xF66},   {"UFRMH", 0xF67},   {"UIR", 0xF68},     {"UIE", 0xF69},
                 {"UEIR", 0xF6A},    {"UEIE", 0xF6B},    {"USTAT", 0xF6C},   {"UCON", 0xF6D},
                 {"UADDR", 0xF6E},   {"UCFG", 0xF6F},    {"UEP0", 0xF70},    {"UEP1", 0xF71},
                 {"UEP2", 0xF72},    {"UEP3", 0xF73},    {"UEP4", 0xF74},    {"UEP5", 0xF75},
                 {"UEP6", 0xF76},    {"UEP7", 0xF77},    {"UEP8", 0xF78},    {"UEP9", 0xF79},
                 {"UEP10", 0xF7A},   {"UEP11", 0xF7B},   {"UEP12", 0xF7C},   {"UEP13", 0xF7D},
                 {"UEP14", 0xF7E},   {"UEP15", 0xF7F},   {"OSCTUNE", 0xF9B}, {"EECON1", 0xFA6},
                 {"EECON2", 0xFA7},  {"EEDATA", 0xFA8},  {"EEADR", 0xFA9},   {"RCSTA", 0xFAB},
                 {"TXSTA", 0xFAC},   {"TXREG", 0xFAD},   {"RCREG", 0xFAE},   {"SPBRG", 0xFAF},
                 {"SPBRGH", 0xFB0},  {"T3CON", 0xFB1},   {"TMR3L", 0xFB2},   {"TMR3H", 0xFB3},
                 {"CMCON", 0xFB4},   {"CVRCON", 0xFB5},  {"BAUDCON", 0xFB8}, {"CCP2CON", 0xFBA},
                 {"CCPR2L", 0xFBB},  {"CCPR2H", 0xFBC},  {"CCP1CON", 0xFBD}, {"CCPR1L", 0xFBE},
                 {"CCPR1H", 0xFBF},  {"ADCON2", 0xFC0},  {"ADCON1", 0xFC1},  {"ADCON0", 0xFC2},
                 {"ADRESL", 0xFC3},  {"ADRESH", 0xFC4},  {"SSPCON2", 0xFC5}, {"SSPCON1", 0xFC6},
                 {"SSPSTAT", 0xFC7}, {"SSPADD", 0xFC8},  {"SSPBUF", 0xFC9},  {"T2CON", 0xFCA},
                 {"PR2", 0xFCB},     {"TMR2", 0xFCC},    {"T1CON", 0xFCD},   {"TMR1L", 0xFCE},
                 {"TMR1H", 0xFCF},   {"WDTCON", 0xFD1},  {"HLVDCON", 0xFD2}, {"OSCCON", 0xFD3}};
  // 0xC7 leaves out RC3..RC5. The two zero masks add no entry, so the device has three ports,
  // although PORTE still has a cell.
  Series18Ports(d, {0x7F, 0xFF, 0xC7, 0x00, 0x00});  // RE3 is an input-only MCLR pin
  return d;
}

// The 40-pin 18F2550: PORTD, PORTE, the streaming parallel port and the enhanced CCP.
SimDevice Device18F4550() {
  SimDevice d = Device18F2550();
  d.name = "18F4550";
  // Starts at 0xF62 to take in the parallel port registers, and closes the gaps the smaller part
  // has at ports D and E and at 0xFB6..0xFB7.
  d.sfr = {{0xF62, 0xF84}, {0xF89, 0xF8D}, {0xF92, 0xF96}, {0xF9B, 0xF9B}, {0xF9D, 0xFA2},
           {0xFA6, 0xFA9}, {0xFAB, 0xFB8}, {0xFBA, 0xFD3}, {0xFD5, 0xFFF}};
  d.registers.insert(d.registers.end(), {{"SPPDATA", 0xF62}, {"SPPCFG", 0xF63}, {"SPPEPS", 0xF64},
                                         {"SPPCON", 0xF65}, {"ECCP1AS", 0xFB6}, {"ECCP1DEL", 0xFB7}});
  // Series18Ports appends, so without this RA, RB and RC would be listed twice.
  d.ports.clear();
  Series18Ports(d, {0x7F, 0xFF, 0xC7, 0xFF, 0x0F});
  return d;
}

namespace {

// The name must be written in upper case, because it is compared with an upper-cased request. A
// lower-case entry would never match.
struct Preset {
  const char* name;
  SimDevice (*make)();
};

// A new part needs an entry here to be found by name. The order is the one PresetNames reports.
const Preset kPresets[] = {
    {"10F200", Device10F200},   {"12F508", Device12F508},   {"16F54", Device16F54},
    {"16F57", Device16F57},     {"16F84A", Device16F84A},   {"16F628A", Device16F628A},
    {"12F675", Device12F675},   {"16F88", Device16F88},     {"16F876A", Device16F876A},
    {"16F877A", Device16F877A}, {"18F452", Device18F452},   {"18F4520", Device18F4520},
    {"18F4550", Device18F4550}, {"18F2550", Device18F2550},
};

}  // namespace

// Changes ASCII letters alone and ignores the locale: "rb0" becomes "RB0", and digits and other
// characters stay as they are.
std::string UpperName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

SimDevice SimDeviceFor(const std::string& device) {
  const std::string name = UpperName(device);
  for (const Preset& p : kPresets)
    if (name == p.name) return p.make();
  // Quotes the name as the caller spelled it, not the upper-cased form.
  throw SimError("no simulator description for " + device);
}

const std::vector<std::string>& PresetNames() {
  // Filled on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Preset& p : kPresets) v.push_back(p.name);
    return v;
  }();
  return names;
}

}  // namespace qorsim
