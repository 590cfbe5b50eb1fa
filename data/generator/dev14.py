from cfg import *

STATUS14 = 'STATUS 003 C DC Z NOT_PD:r NOT_TO:r RP0 RP1 IRP'
OPTION14 = 'OPTION_REG 081 PS0 PS1 PS2 PSA T0SE T0CS INTEDG NOT_RBPU'

def mirrors_4banks(extra=()):
    """SFR mirrors common to the 4-bank 14-bit devices plus the shared 70-7F block."""
    m = []
    for a in (0x00, 0x02, 0x03, 0x04, 0x0A, 0x0B):
        for b in (1, 2, 3):
            m.append((a, a, a + 0x80 * b))
    m += [(0x01, 0x01, 0x101), (0x06, 0x06, 0x106), (0x81, 0x81, 0x181), (0x86, 0x86, 0x186)]
    m += list(extra)
    for b in (1, 2, 3):
        m.append((0x70, 0x7F, 0x70 + 0x80 * b))
    return m

def mirrors_2banks(gpr_lo, gpr_hi):
    m = [(a, a, a + 0x80) for a in (0x00, 0x02, 0x03, 0x04, 0x0A, 0x0B)]
    m.append((gpr_lo, gpr_hi, gpr_lo + 0x80))
    return m

FOSC_4 = lambda: field('FOSC', 'Oscillator', 0x3, [
    ('XT', 1, 'XT - crystal or resonator'), ('HS', 2, 'HS - high-speed crystal or resonator'),
    ('LP', 0, 'LP - low-power crystal'), ('RC', 3, 'RC - resistor and capacitor')])

def config_87xa():
    return [word(0x2007, 0x3FFF, '_CONFIG', [
        FOSC_4(), wdte(2), pwrte(3), boren(6), lvp(7), cpd14(8),
        field('WRT', 'Flash program memory write enable', 0x600, [
            ('OFF', 0x600, 'Write protection off - EECON can write all memory'),
            ('256', 0x400, '0000h to 00FFh write-protected'),
            ('1FOURTH', 0x200, '0000h to 07FFh write-protected'),
            ('HALF', 0x000, '0000h to 0FFFh write-protected')]),
        debug14(11), cp14(0x2000)])]

REGS_877A_COMMON = """
INDF 000
TMR0 001
PCL 002
%s
FSR 004
PORTA 005 RA0 RA1 RA2 RA3 RA4 RA5 - -
PORTB 006 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PORTC 007 RC0 RC1 RC2 RC3 RC4 RC5 RC6 RC7
@PORTDE
PCLATH 00A
INTCON 00B RBIF INTF TMR0IF RBIE INTE TMR0IE PEIE GIE
PIR1 00C TMR1IF TMR2IF CCP1IF SSPIF TXIF RCIF ADIF @PSPIF
PIR2 00D CCP2IF - - BCLIF EEIF - CMIF -
TMR1L 00E
TMR1H 00F
T1CON 010 TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 - -
TMR2 011
T2CON 012 T2CKPS0 T2CKPS1 TMR2ON TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
SSPBUF 013
SSPCON 014 SSPM0 SSPM1 SSPM2 SSPM3 CKP SSPEN SSPOV WCOL
CCPR1L 015
CCPR1H 016
CCP1CON 017 CCP1M0 CCP1M1 CCP1M2 CCP1M3 CCP1Y CCP1X - -
RCSTA 018 RX9D:r OERR:r FERR:r ADDEN CREN SREN RX9 SPEN
TXREG 019
RCREG 01A
CCPR2L 01B
CCPR2H 01C
CCP2CON 01D CCP2M0 CCP2M1 CCP2M2 CCP2M3 CCP2Y CCP2X - -
ADRESH 01E
ADCON0 01F ADON - GO_DONE CHS0 CHS1 CHS2 ADCS0 ADCS1
%s
TRISA 085 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 - -
TRISB 086 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
TRISC 087 TRISC0 TRISC1 TRISC2 TRISC3 TRISC4 TRISC5 TRISC6 TRISC7
@TRISDE
PIE1 08C TMR1IE TMR2IE CCP1IE SSPIE TXIE RCIE ADIE @PSPIE
PIE2 08D CCP2IE - - BCLIE EEIE - CMIE -
PCON 08E NOT_BOR NOT_POR - - - - - -
SSPCON2 091 SEN RSEN PEN RCEN ACKEN ACKDT ACKSTAT:r GCEN
PR2 092
SSPADD 093
SSPSTAT 094 BF:r UA:r R_NOT_W:r S:r P:r D_NOT_A:r CKE SMP
TXSTA 098 TX9D TRMT:r BRGH - SYNC TXEN TX9 CSRC
SPBRG 099
CMCON 09C CM0 CM1 CM2 CIS C1INV C2INV C1OUT:r C2OUT:r
CVRCON 09D CVR0 CVR1 CVR2 CVR3 - CVRR CVROE CVREN
ADRESL 09E
ADCON1 09F PCFG0 PCFG1 PCFG2 PCFG3 - - ADCS2 ADFM
EEDATA 10C
EEADR 10D
EEDATH 10E
EEADRH 10F
EECON1 18C RD WR WREN WRERR - - - EEPGD
EECON2 18D
=INTCON 00B - - T0IF - - T0IE - -
=SSPSTAT 094 - - R_W - - D_A - -
=ADCON0 01F - - GO - - - - -
=ADCON0 01F - - NOT_DONE - - - - -
""" % (STATUS14, OPTION14)

def regs_87xa(forty):
    r = REGS_877A_COMMON
    if forty:
        r = r.replace('@PORTDE', 'PORTD 008 RD0 RD1 RD2 RD3 RD4 RD5 RD6 RD7\nPORTE 009 RE0 RE1 RE2 - - - - -')
        r = r.replace('@TRISDE', 'TRISD 088 TRISD0 TRISD1 TRISD2 TRISD3 TRISD4 TRISD5 TRISD6 TRISD7\n'
                      'TRISE 089 TRISE0 TRISE1 TRISE2 - PSPMODE IBOV OBF:r IBF:r')
        r = r.replace('@PSPIF', 'PSPIF').replace('@PSPIE', 'PSPIE')
    else:
        r = r.replace('@PORTDE\n', '').replace('@TRISDE\n', '')
        r = r.replace('@PSPIF', '-').replace('@PSPIE', '-')
    return r

def unused_87xa(forty):
    u = [(0x8F, 0x90), (0x95, 0x97), (0x9A, 0x9B), (0x105, 0x105), (0x107, 0x109),
         (0x185, 0x185), (0x187, 0x189), (0x18E, 0x18F)]
    if not forty:
        u = [(0x08, 0x09), (0x88, 0x89)] + u
    return u

PINS_877A = ('RA0=AN0 RA1=AN1 RA2=AN2/CVREF RA3=AN3 RA4=T0CKI RA5=AN4/SS '
             'RB0=INT RB3=PGM RB6=PGC RB7=PGD '
             'RC0=T1OSO/T1CKI RC1=T1OSI/CCP2 RC2=CCP1 RC3=SCK/SCL RC4=SDI/SDA RC5=SDO RC6=TX/CK RC7=RX/DT')
PINS_877A_40 = (' RD0=PSP0 RD1=PSP1 RD2=PSP2 RD3=PSP3 RD4=PSP4 RD5=PSP5 RD6=PSP6 RD7=PSP7 '
                'RE0=AN5 RE1=AN6 RE2=AN7')

def dev_87xa(name, forty):
    return dict(
        name=name, core=14, gpr=127, vpp=('12.750', '13.250'), vdd=('2.000', '5.500'),
        pgm_words=8192, pgm_bytes=14336, numbanks=3,
        unused=unused_87xa(forty), mirror=mirrors_4banks(), maxram=0x1FF,
        regs=regs_87xa(forty), config=config_87xa(),
        pins=PINS_877A + (PINS_877A_40 if forty else ''))

D16F877A = dev_87xa('16F877A', True)
D16F876A = dev_87xa('16F876A', False)

D16F84A = dict(
    name='16F84A', core=14, gpr=127, vpp=('12.000', '14.000'), vdd=('4.000', '5.500'),
    pgm_words=1024, pgm_bytes=1792, numbanks=1,
    unused=[(0x07, 0x07), (0x50, 0x7F), (0x87, 0x87), (0xD0, 0xFF)],
    mirror=mirrors_2banks(0x0C, 0x4F), maxram=0xFF,
    regs="""
INDF 000
TMR0 001
PCL 002
%s
FSR 004
PORTA 005 RA0 RA1 RA2 RA3 RA4 - - -
PORTB 006 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
EEDATA 008
EEADR 009
PCLATH 00A
INTCON 00B RBIF INTF T0IF RBIE INTE T0IE EEIE GIE
%s
TRISA 085 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 - - -
TRISB 086 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
EECON1 088 RD WR WREN WRERR EEIF - - -
EECON2 089
=INTCON 00B - - TMR0IF - - TMR0IE - -
""" % (STATUS14, OPTION14),
    config=[word(0x2007, 0x3FFF, '_CONFIG', [
        FOSC_4(), wdte(2), pwrte(3), cp14(0x3FF0)])],
    pins='RA4=T0CKI RB0=INT RB6=PGC RB7=PGD')

# 16F628A -------------------------------------------------------------
D16F628A = dict(
    name='16F628A', core=14, gpr=127, vpp=('10.000', '13.500'), vdd=('3.000', '5.500'),
    pgm_words=2048, pgm_bytes=3584, numbanks=3,
    unused=[(0x07, 0x09), (0x0D, 0x0D), (0x13, 0x14), (0x1B, 0x1E),
            (0x87, 0x89), (0x8D, 0x8D), (0x8F, 0x91), (0x93, 0x97), (0x9E, 0x9E),
            (0x105, 0x105), (0x107, 0x109), (0x10C, 0x11F), (0x150, 0x16F),
            (0x185, 0x185), (0x187, 0x189), (0x18C, 0x1EF)],
    mirror=mirrors_4banks(), maxram=0x1FF,
    regs="""
INDF 000
TMR0 001
PCL 002
%s
FSR 004
PORTA 005 RA0 RA1 RA2 RA3 RA4 RA5:r RA6 RA7
PORTB 006 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PCLATH 00A
INTCON 00B RBIF INTF T0IF RBIE INTE T0IE PEIE GIE
PIR1 00C TMR1IF TMR2IF CCP1IF - TXIF RCIF CMIF EEIF
TMR1L 00E
TMR1H 00F
T1CON 010 TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 - -
TMR2 011
T2CON 012 T2CKPS0 T2CKPS1 TMR2ON TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
CCPR1L 015
CCPR1H 016
CCP1CON 017 CCP1M0 CCP1M1 CCP1M2 CCP1M3 CCP1Y CCP1X - -
RCSTA 018 RX9D:r OERR:r FERR:r ADEN CREN SREN RX9 SPEN
TXREG 019
RCREG 01A
CMCON 01F CM0 CM1 CM2 CIS C1INV C2INV C1OUT:r C2OUT:r
%s
TRISA 085 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 TRISA6 TRISA7
TRISB 086 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
PIE1 08C TMR1IE TMR2IE CCP1IE - TXIE RCIE CMIE EEIE
PCON 08E NOT_BOR NOT_POR - OSCF - - - -
PR2 092
TXSTA 098 TX9D TRMT:r BRGH - SYNC TXEN TX9 CSRC
SPBRG 099
EEDATA 09A
EEADR 09B
EECON1 09C RD WR WREN WRERR - - - -
EECON2 09D
VRCON 09F VR0 VR1 VR2 VR3 - VRR VROE VREN
=INTCON 00B - - TMR0IF - - TMR0IE - -
=PCON 08E NOT_BOD - - - - - - -
""" % (STATUS14, OPTION14),
    config=[word(0x2007, 0x3FFF, '_CONFIG', [
        field('FOSC', 'Oscillator', 0x13, [
            ('XT', 0x01, 'XT - crystal or resonator on RA6 and RA7'),
            ('HS', 0x02, 'HS - high-speed crystal or resonator on RA6 and RA7'),
            ('LP', 0x00, 'LP - low-power crystal on RA6 and RA7'),
            ('EC', 0x03, 'EC - external clock on RA7 - RA6 is I/O'),
            ('INTOSCIO', 0x10, 'INTOSC internal oscillator - RA6 and RA7 are I/O'),
            ('INTOSCCLK', 0x11, 'INTOSC internal oscillator - CLKOUT on RA6 - RA7 is I/O'),
            ('ERIO', 0x12, 'RC - resistor on RA7 - RA6 is I/O'),
            ('ERCLK', 0x13, 'RC - resistor on RA7 - CLKOUT on RA6')]),
        wdte(2), pwrte(3), mclre(5, 'RA5'), boren(6),
        onoff('LVP', 'Low-Voltage Programming (RB4/PGM pin)', 7, first='off',
              on_text='Enabled - RB4 is PGM', off_text='Disabled - RB4 is digital I/O'),
        cpd14(8), cp14(0x2000)])],
    pins=('RA0=AN0 RA1=AN1 RA2=AN2/VREF RA3=AN3/CMP1 RA4=T0CKI/CMP2 RA5=MCLR/VPP RA6=OSC2/CLKOUT RA7=OSC1/CLKIN '
          'RB0=INT RB1=RX/DT RB2=TX/CK RB3=CCP1 RB4=PGM RB6=T1OSO/T1CKI/PGC RB7=T1OSI/PGD'))

# 12F675 --------------------------------------------------------------
D12F675 = dict(
    name='12F675', core=14, gpr=127, vpp=('12.750', '13.250'), vdd=('2.000', '5.500'),
    pgm_words=1024, pgm_bytes=1792, numbanks=1, calmem='3FF',
    unused=[(0x06, 0x09), (0x0D, 0x0D), (0x11, 0x18), (0x1A, 0x1D), (0x60, 0x7F),
            (0x86, 0x89), (0x8D, 0x8D), (0x8F, 0x8F), (0x91, 0x94), (0x97, 0x98), (0xE0, 0xFF)],
    mirror=mirrors_2banks(0x20, 0x5F), maxram=0xFF,
    regs="""
INDF 000
TMR0 001
PCL 002
%s
FSR 004
GPIO 005 GP0 GP1 GP2 GP3:r GP4 GP5 - -
PCLATH 00A
INTCON 00B GPIF INTF T0IF GPIE INTE T0IE PEIE GIE
PIR1 00C TMR1IF - - CMIF - - ADIF EEIF
TMR1L 00E
TMR1H 00F
T1CON 010 TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 TMR1GE -
CMCON 019 CM0 CM1 CM2 CIS CINV - COUT:r -
ADRESH 01E
ADCON0 01F ADON GO_DONE CHS0 CHS1 - - VCFG ADFM
%s
TRISIO 085 TRISIO0 TRISIO1 TRISIO2 TRISIO3 TRISIO4 TRISIO5 - -
PIE1 08C TMR1IE - - CMIE - - ADIE EEIE
PCON 08E NOT_BOD NOT_POR - - - - - -
OSCCAL 090 - - CAL0 CAL1 CAL2 CAL3 CAL4 CAL5
WPU 095 WPU0 WPU1 WPU2 - WPU4 WPU5 - -
IOC 096 IOC0 IOC1 IOC2 IOC3 IOC4 IOC5 - -
VRCON 099 VR0 VR1 VR2 VR3 - VRR - VREN
EEDATA 09A
EEADR 09B
EECON1 09C RD WR WREN WRERR - - - -
EECON2 09D
ADRESL 09E
ANSEL 09F ANS0 ANS1 ANS2 ANS3 ADCS0 ADCS1 ADCS2 -
=INTCON 00B - - TMR0IF - - TMR0IE - -
=GPIO 005 GPIO0 GPIO1 GPIO2 GPIO3:r GPIO4 GPIO5 - -
=ADCON0 01F - GO - - - - - -
=ADCON0 01F - NOT_DONE - - - - - -
=PCON 08E NOT_BOR - - - - - - -
=OPTION_REG 081 - - - - - - - GPPU
""" % (STATUS14, OPTION14.replace('NOT_RBPU', 'NOT_GPPU')),
    config=[word(0x2007, 0x3FFF, '_CONFIG', [
        field('FOSC', 'Oscillator', 0x07, [
            ('INTRCIO', 0x4, 'Internal RC oscillator - GP4 and GP5 are I/O'),
            ('INTRCCLK', 0x5, 'Internal RC oscillator - CLKOUT on GP4 - GP5 is I/O'),
            ('XT', 0x1, 'XT - crystal or resonator on GP4 and GP5'),
            ('HS', 0x2, 'HS - high-speed crystal or resonator on GP4 and GP5'),
            ('LP', 0x0, 'LP - low-power crystal on GP4 and GP5'),
            ('EC', 0x3, 'EC - external clock on GP5 - GP4 is I/O'),
            ('RCIO', 0x6, 'RC - resistor and capacitor on GP5 - GP4 is I/O'),
            ('RCCLK', 0x7, 'RC - resistor and capacitor on GP5 - CLKOUT on GP4')]),
        wdte(3), onoff('PWRTE', 'Power-up Timer', 4, on_is_one=False, first='on'),
        mclre(5, 'GP3'), boren(6),
        field('CP', 'Program memory code protection', 0x80,
              [('OFF', 0x80, 'Code protection off'), ('ON', 0, 'Program memory protected')]),
        cpd14(8)])],
    pins='GP0=AN0 GP1=AN1/VREF GP2=AN2/T0CKI/INT/COUT GP3=MCLR/VPP GP4=AN3/T1G/OSC2/CLKOUT GP5=T1CKI/OSC1/CLKIN')

# 16F88 -----------------------------------------------------------------
D16F88 = dict(
    name='16F88', core=14, gpr=127, vpp=('10.000', '13.250'), vdd=('4.000', '5.500'),
    pgm_words=4096, pgm_bytes=7168, numbanks=3,
    unused=[(0x07, 0x09), (0x1B, 0x1D), (0x87, 0x89), (0x91, 0x91), (0x95, 0x97), (0x9A, 0x9A),
            (0x107, 0x109), (0x185, 0x185), (0x187, 0x189), (0x18E, 0x18F)],
    mirror=mirrors_4banks(), maxram=0x1FF,
    regs="""
INDF 000
TMR0 001
PCL 002
%s
FSR 004
PORTA 005 RA0 RA1 RA2 RA3 RA4 RA5:r RA6 RA7
PORTB 006 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PCLATH 00A
INTCON 00B RBIF INT0IF TMR0IF RBIE INT0IE TMR0IE PEIE GIE
PIR1 00C TMR1IF TMR2IF CCP1IF SSPIF TXIF RCIF ADIF -
PIR2 00D - - - - EEIF - CMIF OSFIF
TMR1L 00E
TMR1H 00F
T1CON 010 TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 T1RUN:r -
TMR2 011
T2CON 012 T2CKPS0 T2CKPS1 TMR2ON TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
SSPBUF 013
SSPCON 014 SSPM0 SSPM1 SSPM2 SSPM3 CKP SSPEN SSPOV WCOL
CCPR1L 015
CCPR1H 016
CCP1CON 017 CCP1M0 CCP1M1 CCP1M2 CCP1M3 CCP1Y CCP1X - -
RCSTA 018 RX9D:r OERR:r FERR:r ADDEN CREN SREN RX9 SPEN
TXREG 019
RCREG 01A
ADRESH 01E
ADCON0 01F ADON - GO_DONE CHS0 CHS1 CHS2 ADCS0 ADCS1
%s
TRISA 085 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 TRISA6 TRISA7
TRISB 086 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
PIE1 08C TMR1IE TMR2IE CCP1IE SSPIE TXIE RCIE ADIE -
PIE2 08D - - - - EEIE - CMIE OSFIE
PCON 08E NOT_BOR NOT_POR - - - - - -
OSCCON 08F SCS0 SCS1 IOFS:r OSTS:r IRCF0 IRCF1 IRCF2 -
OSCTUNE 090 TUN0 TUN1 TUN2 TUN3 TUN4 TUN5 - -
PR2 092
SSPADD 093
SSPSTAT 094 BF:r UA:r R_NOT_W:r S:r P:r D_NOT_A:r CKE SMP
TXSTA 098 TX9D TRMT:r BRGH - SYNC TXEN TX9 CSRC
SPBRG 099
ANSEL 09B ANS0 ANS1 ANS2 ANS3 ANS4 ANS5 ANS6 -
CMCON 09C CM0 CM1 CM2 CIS C1INV C2INV C1OUT:r C2OUT:r
CVRCON 09D CVR0 CVR1 CVR2 CVR3 - CVRR CVROE CVREN
ADRESL 09E
ADCON1 09F - - - - VCFG0 VCFG1 ADCS2 ADFM
WDTCON 105 SWDTEN WDTPS0 WDTPS1 WDTPS2 WDTPS3 - - -
EEDATA 10C
EEADR 10D
EEDATH 10E
EEADRH 10F
EECON1 18C RD WR WREN WRERR FREE - - EEPGD
EECON2 18D
=INTCON 00B - INTF T0IF - INTE T0IE - -
=SSPSTAT 094 - - R_W - - D_A - -
=ADCON0 01F - - GO - - - - -
=ADCON0 01F - - NOT_DONE - - - - -
""" % (STATUS14, OPTION14),
    config=[
        word(0x2007, 0x3FFF, '_CONFIG1', [
            field('FOSC', 'Oscillator', 0x13, [
                ('XT', 0x01, 'XT - crystal or resonator on RA6 and RA7'),
                ('HS', 0x02, 'HS - high-speed crystal or resonator on RA6 and RA7'),
                ('LP', 0x00, 'LP - low-power crystal on RA6 and RA7'),
                ('EC', 0x03, 'EC - external clock on RA7 - RA6 is I/O'),
                ('INTRCIO', 0x10, 'INTRC internal oscillator - RA6 and RA7 are I/O'),
                ('INTRCCLK', 0x11, 'INTRC internal oscillator - CLKO on RA6 - RA7 is I/O'),
                ('EXTRCIO', 0x12, 'External RC on RA7 - RA6 is I/O'),
                ('EXTRCCLK', 0x13, 'External RC on RA7 - CLKO on RA6')]),
            wdte(2), pwrte(3), mclre(5, 'RA5'), boren(6), lvp(7), cpd14(8),
            field('WRT', 'Flash program memory write enable', 0x600, [
                ('OFF', 0x600, 'Write protection off'),
                ('256', 0x400, '0000h to 00FFh write-protected'),
                ('2048', 0x200, '0000h to 07FFh write-protected'),
                ('ALL', 0x000, '0000h to 0FFFh write-protected')]),
            debug14(11),
            field('CCPMX', 'CCP1 pin', 0x1000, [('RB0', 0x1000, 'CCP1 on RB0'), ('RB3', 0, 'CCP1 on RB3')]),
            cp14(0x2000)]),
        word(0x2008, 0x3FFF, '_CONFIG2', [
            onoff('FCMEN', 'Fail-Safe Clock Monitor', 0, first='on'),
            onoff('IESO', 'Internal External Switchover', 1, first='on')])],
    pins=('RA0=AN0 RA1=AN1 RA2=AN2/CVREF RA3=AN3/C1OUT RA4=AN4/T0CKI/C2OUT RA5=MCLR/VPP RA6=OSC2/CLKO RA7=OSC1/CLKI '
          'RB0=INT/CCP1 RB1=SDI/SDA RB2=SDO/RX/DT RB3=PGM RB4=SCK/SCL RB5=SS/TX/CK RB6=AN5/PGC/T1OSO/T1CKI '
          'RB7=AN6/PGD/T1OSI'))
