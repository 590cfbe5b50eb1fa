#include "sim_device.h"

namespace qorsim {

SimDevice Device10F200() {
  SimDevice d;
  d.name = "10F200";
  d.core = CoreKind::k12Bit;
  d.programWords = 256;
  d.banks = 1;
  d.bankSize = 32;
  d.sfr = {{0x00, 0x06}};
  d.ram = {{0x10, 0x1F}};
  d.fsrImplemented = 0x1F;
  d.trisPorts = {6};
  d.registers = {{"OSCCAL", 0x05}, {"GPIO", 0x06}};
  return d;
}

SimDevice Device12F508() {
  SimDevice d = Device10F200();
  d.name = "12F508";
  d.programWords = 512;
  d.ram = {{0x07, 0x1F}};
  return d;
}

SimDevice Device16F57() {
  SimDevice d;
  d.name = "16F57";
  d.core = CoreKind::k12Bit;
  d.programWords = 2048;
  d.banks = 4;
  d.bankSize = 32;
  d.sfr = {{0x00, 0x07}};
  d.ram = {{0x08, 0x1F}, {0x30, 0x3F}, {0x50, 0x5F}, {0x70, 0x7F}};
  d.fsrImplemented = 0x7F;
  d.trisPorts = {5, 6, 7};
  d.registers = {{"PORTA", 0x05}, {"PORTB", 0x06}, {"PORTC", 0x07}};
  return d;
}

SimDevice Device16F84A() {
  SimDevice d;
  d.name = "16F84A";
  d.core = CoreKind::k14Bit;
  d.programWords = 1024;
  d.banks = 2;
  d.bankSize = 128;
  d.sfr = {{0x00, 0x06}, {0x08, 0x0B}, {0x81, 0x81}, {0x85, 0x86}, {0x88, 0x89}};
  d.ram = {{0x0C, 0x4F}};
  d.mirrors = {{0x8C, 0xCF, 0x0C}};
  d.registers = {{"EEDATA", 0x08}, {"EEADR", 0x09}, {"EECON1", 0x88}, {"EECON2", 0x89}};
  return d;
}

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
  return d;
}

SimDevice Device18F452() {
  SimDevice d;
  d.name = "18F452";
  d.core = CoreKind::k18Series;
  d.programWords = 16384;
  d.banks = 16;
  d.bankSize = 256;
  d.sfr = {{0xF80, 0xFFF}};
  d.ram = {{0x000, 0x5FF}};
  d.accessSplit = 0x80;
  d.peripheralInterrupts = {{0xF9E, 0xF9D, 0xF9F}, {0xFA1, 0xFA0, 0xFA2}};
  d.registers = {{"T1CON", 0xFCD}, {"TMR1L", 0xFCE}, {"TMR1H", 0xFCF}, {"T2CON", 0xFCA},
                 {"PR2", 0xFCB},   {"TMR2", 0xFCC},  {"ADCON0", 0xFC2}, {"ADCON1", 0xFC1},
                 {"ADRESL", 0xFC3}, {"ADRESH", 0xFC4}, {"TXREG", 0xFAD}, {"RCREG", 0xFAE},
                 {"TXSTA", 0xFAC}, {"RCSTA", 0xFAB}, {"SPBRG", 0xFAF}, {"EEADR", 0xFA9},
                 {"EEDATA", 0xFA8}, {"EECON1", 0xFA6}, {"EECON2", 0xFA7}};
  return d;
}

}  // namespace qorsim
