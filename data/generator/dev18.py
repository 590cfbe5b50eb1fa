from cfg import *

CORE18_TOP = """
T0CON FD5 T0PS0 T0PS1 T0PS2 PSA T0SE T0CS T08BIT TMR0ON
TMR0L FD6
TMR0H FD7
STATUS FD8 C DC Z OV N - - -
FSR2L FD9
FSR2H FDA
PLUSW2 FDB
PREINC2 FDC
POSTDEC2 FDD
POSTINC2 FDE
INDF2 FDF
BSR FE0
FSR1L FE1
FSR1H FE2
PLUSW1 FE3
PREINC1 FE4
POSTDEC1 FE5
POSTINC1 FE6
INDF1 FE7
WREG FE8
FSR0L FE9
FSR0H FEA
PLUSW0 FEB
PREINC0 FEC
POSTDEC0 FED
POSTINC0 FEE
INDF0 FEF
INTCON3 FF0 INT1IF INT2IF - INT1IE INT2IE - INT1IP INT2IP
INTCON2 FF1 RBIP - TMR0IP - INTEDG2 INTEDG1 INTEDG0 NOT_RBPU
INTCON FF2 RBIF INT0IF TMR0IF RBIE INT0IE TMR0IE PEIE GIE
PRODL FF3
PRODH FF4
TABLAT FF5
TBLPTRL FF6
TBLPTRH FF7
TBLPTRU FF8
PCL FF9
PCLATH FFA
PCLATU FFB
STKPTR FFC STKPTR0 STKPTR1 STKPTR2 STKPTR3 STKPTR4 - STKUNF STKFUL
TOSL FFD
TOSH FFE
TOSU FFF
=INTCON3 FF0 INT1F INT2F - INT1E INT2E - INT1P INT2P
=INTCON2 FF1 - - T0IP - - - - RBPU
=INTCON FF2 - INT0F T0IF - INT0E T0IE GIEL GIEH
=STKPTR FFC SP0 SP1 SP2 SP3 SP4 - - STKOVF
"""

SSP18 = """
SSPCON2 FC5 SEN RSEN PEN RCEN ACKEN ACKDT ACKSTAT:r GCEN
SSPCON1 FC6 SSPM0 SSPM1 SSPM2 SSPM3 CKP SSPEN SSPOV WCOL
SSPSTAT FC7 BF:r UA:r R_NOT_W:r S:r P:r D_NOT_A:r CKE SMP
SSPADD FC8
SSPBUF FC9
=SSPSTAT FC7 - - R_W - - D_A - -
"""

UART18_E = """
RCSTA FAB RX9D:r OERR:r FERR:r ADDEN CREN SREN RX9 SPEN
TXSTA FAC TX9D TRMT:r BRGH SENDB SYNC TXEN TX9 CSRC
TXREG FAD
RCREG FAE
SPBRG FAF
"""

UART18 = """
RCSTA FAB RX9D:r OERR:r FERR:r ADDEN CREN SREN RX9 SPEN
TXSTA FAC TX9D TRMT:r BRGH - SYNC TXEN TX9 CSRC
TXREG FAD
RCREG FAE
SPBRG FAF
"""

def cfg_common_tail(cp_blocks, has_xinst, icprt=False):
    """CONFIG4L .. CONFIG7H of the 18-series devices with four 8K blocks."""
    w4 = [onoff('STVREN', 'Stack full or underflow causes Reset', 0, first='on'),
          onoff('LVP', 'Single-supply ICSP (Low-Voltage Programming)', 2, first='off')]
    if icprt:
        w4.append(onoff('ICPRT', 'Dedicated In-Circuit Debug and Programming port (44-pin TQFP)', 5, first='off'))
    if has_xinst:
        w4.append(onoff('XINST', 'Extended instruction set', 6, first='off',
                        on_text='Enabled', off_text='Disabled - legacy mode'))
    w4.append(onoff('DEBUG', 'Background debugger', 7, on_is_one=False, first='off',
                    on_text='Enabled - RB6 and RB7 used by the debugger',
                    off_text='Disabled - RB6 and RB7 are general I/O'))
    blocks = list(range(cp_blocks))
    return [
        word(0x300006, 0x85, '_CONFIG4L', w4, '_4L'),
        word(0x300008, (1 << cp_blocks) - 1, '_CONFIG5L',
             cp18('CP', 'Code protection of block %d', blocks), '_5L'),
        word(0x300009, 0xC0, '_CONFIG5H', [
            field('CPB', 'Code protection of the boot block', 0x40,
                  [('OFF', 0x40, 'Not protected'), ('ON', 0, 'Protected')]),
            field('CPD', 'Code protection of the data EEPROM', 0x80,
                  [('OFF', 0x80, 'Not protected'), ('ON', 0, 'Protected')])], '_5H'),
        word(0x30000A, (1 << cp_blocks) - 1, '_CONFIG6L',
             cp18('WRT', 'Write protection of block %d', blocks), '_6L'),
        word(0x30000B, 0xE0, '_CONFIG6H', [
            field('WRTC', 'Write protection of the configuration registers', 0x20,
                  [('OFF', 0x20, 'Not protected'), ('ON', 0, 'Protected')]),
            field('WRTB', 'Write protection of the boot block', 0x40,
                  [('OFF', 0x40, 'Not protected'), ('ON', 0, 'Protected')]),
            field('WRTD', 'Write protection of the data EEPROM', 0x80,
                  [('OFF', 0x80, 'Not protected'), ('ON', 0, 'Protected')])], '_6H'),
        word(0x30000C, (1 << cp_blocks) - 1, '_CONFIG7L',
             cp18('EBTR', 'Table read protection of block %d', blocks), '_7L'),
        word(0x30000D, 0x40, '_CONFIG7H', [
            field('EBTRB', 'Table read protection of the boot block', 0x40,
                  [('OFF', 0x40, 'Not protected'), ('ON', 0, 'Protected')])], '_7H'),
    ]

# 18F452 ----------------------------------------------------------------
REGS_452 = """
PORTA F80 RA0 RA1 RA2 RA3 RA4 RA5 RA6 -
PORTB F81 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PORTC F82 RC0 RC1 RC2 RC3 RC4 RC5 RC6 RC7
PORTD F83 RD0 RD1 RD2 RD3 RD4 RD5 RD6 RD7
PORTE F84 RE0 RE1 RE2 - - - - -
LATA F89 LATA0 LATA1 LATA2 LATA3 LATA4 LATA5 LATA6 -
LATB F8A LATB0 LATB1 LATB2 LATB3 LATB4 LATB5 LATB6 LATB7
LATC F8B LATC0 LATC1 LATC2 LATC3 LATC4 LATC5 LATC6 LATC7
LATD F8C LATD0 LATD1 LATD2 LATD3 LATD4 LATD5 LATD6 LATD7
LATE F8D LATE0 LATE1 LATE2 - - - - -
TRISA F92 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 TRISA6 -
TRISB F93 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
TRISC F94 TRISC0 TRISC1 TRISC2 TRISC3 TRISC4 TRISC5 TRISC6 TRISC7
TRISD F95 TRISD0 TRISD1 TRISD2 TRISD3 TRISD4 TRISD5 TRISD6 TRISD7
TRISE F96 TRISE0 TRISE1 TRISE2 - PSPMODE IBOV OBF:r IBF:r
PIE1 F9D TMR1IE TMR2IE CCP1IE SSPIE TXIE RCIE ADIE PSPIE
PIR1 F9E TMR1IF TMR2IF CCP1IF SSPIF TXIF:r RCIF:r ADIF PSPIF
IPR1 F9F TMR1IP TMR2IP CCP1IP SSPIP TXIP RCIP ADIP PSPIP
PIE2 FA0 CCP2IE TMR3IE LVDIE BCLIE EEIE - - -
PIR2 FA1 CCP2IF TMR3IF LVDIF BCLIF EEIF - - -
IPR2 FA2 CCP2IP TMR3IP LVDIP BCLIP EEIP - - -
EECON1 FA6 RD WR WREN WRERR FREE - CFGS EEPGD
EECON2 FA7
EEDATA FA8
EEADR FA9
%s
T3CON FB1 TMR3ON TMR3CS NOT_T3SYNC T3CCP1 T3CKPS0 T3CKPS1 T3CCP2 RD16
TMR3L FB2
TMR3H FB3
CCP2CON FBA CCP2M0 CCP2M1 CCP2M2 CCP2M3 DC2B0 DC2B1 - -
CCPR2L FBB
CCPR2H FBC
CCP1CON FBD CCP1M0 CCP1M1 CCP1M2 CCP1M3 DC1B0 DC1B1 - -
CCPR1L FBE
CCPR1H FBF
ADCON1 FC1 PCFG0 PCFG1 PCFG2 PCFG3 - - ADCS2 ADFM
ADCON0 FC2 ADON - GO_DONE CHS0 CHS1 CHS2 ADCS0 ADCS1
ADRESL FC3
ADRESH FC4
%s
T2CON FCA T2CKPS0 T2CKPS1 TMR2ON TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
PR2 FCB
TMR2 FCC
T1CON FCD TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 - RD16
TMR1L FCE
TMR1H FCF
RCON FD0 NOT_BOR NOT_POR NOT_PD:r NOT_TO:r NOT_RI - - IPEN
WDTCON FD1 SWDTEN - - - - - - -
LVDCON FD2 LVDL0 LVDL1 LVDL2 LVDL3 LVDEN IRVST:r - -
OSCCON FD3 SCS - - - - - - -
%s
=CCP2CON FBA - - - - CCP2Y CCP2X - -
=CCP1CON FBD - - - - CCP1Y CCP1X - -
=ADCON0 FC2 - - GO - - - - -
=ADCON0 FC2 - - DONE - - - - -
=WDTCON FD1 SWDTE - - - - - - -
""" % (UART18, SSP18, CORE18_TOP)

D18F452 = dict(
    name='18F452', core=18, gpr=255, vpp=('12.000', '14.000'), vdd=('4.200', '5.500'),
    pgm_words=16384, pgm_bytes=32768, numbanks=15, split=0x80,
    bankmask=0x7FC0, unused=[(0xF00, 0xF7F)], mirror=[], maxram=0xFFF, sfr_start=0xF80,
    regs=REGS_452,
    config=[
        word(0x300001, 0x27, '_CONFIG1H', [
            field('OSC', 'Oscillator', 0x07, [
                ('XT', 0x1, 'XT - crystal or resonator'),
                ('HS', 0x2, 'HS - high-speed crystal or resonator'),
                ('HSPLL', 0x6, 'HS with PLL enabled - clock = 4 x FOSC'),
                ('LP', 0x0, 'LP - low-power crystal'),
                ('RC', 0x3, 'RC - OSC2 gives FOSC/4'),
                ('RCIO', 0x7, 'RC - OSC2 is RA6'),
                ('EC', 0x4, 'EC external clock - OSC2 gives FOSC/4'),
                ('ECIO', 0x5, 'EC external clock - OSC2 is RA6')]),
            field('OSCS', 'Oscillator system clock switch', 0x20,
                  [('OFF', 0x20, 'Switching disabled - main oscillator is the source'),
                   ('ON', 0, 'Switching to the Timer1 oscillator enabled')])], '_1H'),
        word(0x300002, 0x0F, '_CONFIG2L', [
            onoff('PWRT', 'Power-up Timer', 0, on_is_one=False, first='on'),
            onoff('BOR', 'Brown-out Reset', 1, first='on'),
            field('BORV', 'Brown-out Reset voltage', 0x0C, [
                ('20', 0xC, '2.0 V'), ('27', 0x8, '2.7 V'), ('42', 0x4, '4.2 V'), ('45', 0x0, '4.5 V')])], '_2L'),
        word(0x300003, 0x0F, '_CONFIG2H', [
            onoff('WDT', 'Watchdog Timer', 0, first='off',
                  on_text='Enabled', off_text='Disabled - SWDTEN bit controls it'),
            wdtps18(3, 1)], '_2H'),
        word(0x300005, 0x01, '_CONFIG3H', [
            field('CCP2MUX', 'CCP2 pin', 0x01, [('RC1', 0x1, 'CCP2 on RC1'), ('RB3', 0x0, 'CCP2 on RB3')])], '_3H'),
    ] + cfg_common_tail(4, False),
    pins=('RA0=AN0 RA1=AN1 RA2=AN2 RA3=AN3 RA4=T0CKI RA5=AN4/SS/LVDIN RA6=OSC2/CLKO '
          'RB0=INT0 RB1=INT1 RB2=INT2 RB5=PGM RB6=PGC RB7=PGD '
          'RC0=T1OSO/T1CKI RC1=T1OSI/CCP2 RC2=CCP1 RC3=SCK/SCL RC4=SDI/SDA RC5=SDO RC6=TX/CK RC7=RX/DT '
          'RD0=PSP0 RD1=PSP1 RD2=PSP2 RD3=PSP3 RD4=PSP4 RD5=PSP5 RD6=PSP6 RD7=PSP7 '
          'RE0=AN5 RE1=AN6 RE2=AN7'))

# 18F4520 ---------------------------------------------------------------
REGS_4520 = """
PORTA F80 RA0 RA1 RA2 RA3 RA4 RA5 RA6 RA7
PORTB F81 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PORTC F82 RC0 RC1 RC2 RC3 RC4 RC5 RC6 RC7
PORTD F83 RD0 RD1 RD2 RD3 RD4 RD5 RD6 RD7
PORTE F84 RE0 RE1 RE2 RE3:r - - - -
LATA F89 LATA0 LATA1 LATA2 LATA3 LATA4 LATA5 LATA6 LATA7
LATB F8A LATB0 LATB1 LATB2 LATB3 LATB4 LATB5 LATB6 LATB7
LATC F8B LATC0 LATC1 LATC2 LATC3 LATC4 LATC5 LATC6 LATC7
LATD F8C LATD0 LATD1 LATD2 LATD3 LATD4 LATD5 LATD6 LATD7
LATE F8D LATE0 LATE1 LATE2 - - - - -
TRISA F92 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 TRISA6 TRISA7
TRISB F93 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
TRISC F94 TRISC0 TRISC1 TRISC2 TRISC3 TRISC4 TRISC5 TRISC6 TRISC7
TRISD F95 TRISD0 TRISD1 TRISD2 TRISD3 TRISD4 TRISD5 TRISD6 TRISD7
TRISE F96 TRISE0 TRISE1 TRISE2 - PSPMODE IBOV OBF:r IBF:r
OSCTUNE F9B TUN0 TUN1 TUN2 TUN3 TUN4 - PLLEN INTSRC
PIE1 F9D TMR1IE TMR2IE CCP1IE SSPIE TXIE RCIE ADIE PSPIE
PIR1 F9E TMR1IF TMR2IF CCP1IF SSPIF TXIF:r RCIF:r ADIF PSPIF
IPR1 F9F TMR1IP TMR2IP CCP1IP SSPIP TXIP RCIP ADIP PSPIP
PIE2 FA0 CCP2IE TMR3IE HLVDIE BCLIE EEIE - CMIE OSCFIE
PIR2 FA1 CCP2IF TMR3IF HLVDIF BCLIF EEIF - CMIF OSCFIF
IPR2 FA2 CCP2IP TMR3IP HLVDIP BCLIP EEIP - CMIP OSCFIP
EECON1 FA6 RD WR WREN WRERR FREE - CFGS EEPGD
EECON2 FA7
EEDATA FA8
EEADR FA9
%s
SPBRGH FB0
T3CON FB1 TMR3ON TMR3CS NOT_T3SYNC T3CCP1 T3CKPS0 T3CKPS1 T3CCP2 RD16
TMR3L FB2
TMR3H FB3
CMCON FB4 CM0 CM1 CM2 CIS C1INV C2INV C1OUT:r C2OUT:r
CVRCON FB5 CVR0 CVR1 CVR2 CVR3 CVRSS CVRR CVROE CVREN
ECCP1AS FB6 PSSBD0 PSSBD1 PSSAC0 PSSAC1 ECCPAS0 ECCPAS1 ECCPAS2 ECCPASE
PWM1CON FB7 PDC0 PDC1 PDC2 PDC3 PDC4 PDC5 PDC6 PRSEN
BAUDCON FB8 ABDEN WUE - BRG16 SCKP - RCIDL:r ABDOVF
CCP2CON FBA CCP2M0 CCP2M1 CCP2M2 CCP2M3 DC2B0 DC2B1 - -
CCPR2L FBB
CCPR2H FBC
CCP1CON FBD CCP1M0 CCP1M1 CCP1M2 CCP1M3 DC1B0 DC1B1 P1M0 P1M1
CCPR1L FBE
CCPR1H FBF
ADCON2 FC0 ADCS0 ADCS1 ADCS2 ACQT0 ACQT1 ACQT2 - ADFM
ADCON1 FC1 PCFG0 PCFG1 PCFG2 PCFG3 VCFG0 VCFG1 - -
ADCON0 FC2 ADON GO_DONE CHS0 CHS1 CHS2 CHS3 - -
ADRESL FC3
ADRESH FC4
%s
T2CON FCA T2CKPS0 T2CKPS1 TMR2ON T2OUTPS0 T2OUTPS1 T2OUTPS2 T2OUTPS3 -
PR2 FCB
TMR2 FCC
T1CON FCD TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 T1RUN:r RD16
TMR1L FCE
TMR1H FCF
RCON FD0 NOT_BOR NOT_POR NOT_PD:r NOT_TO:r NOT_RI - SBOREN IPEN
WDTCON FD1 SWDTEN - - - - - - -
HLVDCON FD2 HLVDL0 HLVDL1 HLVDL2 HLVDL3 HLVDEN IRVST:r - VDIRMAG
OSCCON FD3 SCS0 SCS1 IOFS:r OSTS:r IRCF0 IRCF1 IRCF2 IDLEN
%s
=CCP2CON FBA - - - - CCP2Y CCP2X - -
=CCP1CON FBD - - - - CCP1Y CCP1X - -
=ADCON0 FC2 - GO - - - - - -
=ADCON0 FC2 - DONE - - - - - -
=T2CON FCA - - - TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
=WDTCON FD1 SWDTE - - - - - - -
=PIE2 FA0 - - LVDIE - - - - -
=PIR2 FA1 - - LVDIF - - - - -
=IPR2 FA2 - - LVDIP - - - - -
""" % (UART18_E, SSP18, CORE18_TOP)

def cfg_4520_family(fosc_field, usb=False, cpu_div=None):
    w = []
    if usb:
        w.append(cpu_div)
    w.append(word(0x300001, 0x05 if usb else 0x07, '_CONFIG1H', [
        fosc_field,
        onoff('FCMEN', 'Fail-Safe Clock Monitor', 6, first='off'),
        onoff('IESO', 'Internal External Oscillator Switchover', 7, first='off')], '_1H'))
    f2l = [onoff('PWRT', 'Power-up Timer', 0, on_is_one=False, first='on'),
           field('BOREN', 'Brown-out Reset', 0x06, [
               ('SBORDIS', 0x6, 'Enabled in hardware only - SBOREN disabled'),
               ('NOSLP', 0x4, 'Enabled in hardware only and disabled in Sleep'),
               ('ON', 0x2, 'Controlled by software (SBOREN)'),
               ('OFF', 0x0, 'Disabled in hardware and software')]),
           field('BORV', 'Brown-out Reset voltage', 0x18, [
               ('3', 0x18, 'About 2.1 V (minimum setting)'), ('2', 0x10, 'About 2.8 V'),
               ('1', 0x08, 'About 4.3 V'), ('0', 0x00, 'About 4.6 V (maximum setting)')])]
    if usb:
        f2l.append(onoff('VREGEN', 'USB internal voltage regulator', 5, first='on'))
    w.append(word(0x300002, 0x1F, '_CONFIG2L', f2l, '_2L'))
    w.append(word(0x300003, 0x1F, '_CONFIG2H', [
        onoff('WDT', 'Watchdog Timer', 0, first='off',
              on_text='Enabled', off_text='Disabled - SWDTEN bit controls it'),
        wdtps18(4, 1)], '_2H'))
    w.append(word(0x300005, 0x83, '_CONFIG3H', [
        field('CCP2MX', 'CCP2 pin', 0x01, [('ON', 0x1, 'CCP2 on RC1'), ('OFF', 0x0, 'CCP2 on RB3')]),
        field('PBADEN', 'PORTB A/D pins at Reset', 0x02, [
            ('OFF', 0x0, 'RB4 to RB0 are digital I/O on Reset'),
            ('ON', 0x2, 'RB4 to RB0 are analog inputs on Reset')]),
        onoff('LPT1OSC', 'Timer1 oscillator in low-power mode', 2, first='off'),
        field('MCLRE', 'Master Clear pin (RE3)', 0x80, [
            ('ON', 0x80, 'RE3 is MCLR'), ('OFF', 0x0, 'RE3 is digital input - MCLR disabled')])], '_3H'))
    return w

FOSC_4520 = field('OSC', 'Oscillator', 0x0F, [
    ('XT', 0x1, 'XT - crystal or resonator'),
    ('HS', 0x2, 'HS - high-speed crystal or resonator'),
    ('HSPLL', 0x6, 'HS with PLL enabled - clock = 4 x FOSC'),
    ('INTIO67', 0x8, 'Internal oscillator - RA6 and RA7 are I/O'),
    ('INTIO7', 0x9, 'Internal oscillator - CLKO on RA6 - RA7 is I/O'),
    ('LP', 0x0, 'LP - low-power crystal'),
    ('RC', 0x3, 'External RC - CLKO on RA6'),
    ('RCIO6', 0x7, 'External RC - RA6 is I/O'),
    ('EC', 0x4, 'EC external clock - CLKO on RA6'),
    ('ECIO6', 0x5, 'EC external clock - RA6 is I/O')])

D18F4520 = dict(
    name='18F4520', core=18, gpr=255, vpp=('9.000', '13.250'), vdd=('4.200', '5.500'),
    pgm_words=16384, pgm_bytes=32768, numbanks=15, split=0x60,
    bankmask=0x7FC0, unused=[(0xF00, 0xF5F)], mirror=[], maxram=0xFFF, sfr_start=0xF60,
    regs=REGS_4520,
    config=cfg_4520_family(FOSC_4520) + cfg_common_tail(4, True),
    pins=('RA0=AN0 RA1=AN1 RA2=AN2/CVREF RA3=AN3 RA4=T0CKI RA5=AN4/SS/HLVDIN RA6=OSC2/CLKO RA7=OSC1/CLKI '
          'RB0=INT0/FLT0/AN12 RB1=INT1/AN10 RB2=INT2/AN8 RB3=AN9 RB4=KBI0/AN11 RB5=KBI1/PGM RB6=KBI2/PGC '
          'RB7=KBI3/PGD RC0=T1OSO/T13CKI RC1=T1OSI/CCP2 RC2=CCP1/P1A RC3=SCK/SCL RC4=SDI/SDA RC5=SDO RC6=TX/CK '
          'RC7=RX/DT RD0=PSP0 RD1=PSP1 RD2=PSP2 RD3=PSP3 RD4=PSP4 RD5=PSP5/P1B RD6=PSP6/P1C RD7=PSP7/P1D '
          'RE0=AN5 RE1=AN6 RE2=AN7 RE3=MCLR/VPP'))

# 18F4550 / 18F2550 -------------------------------------------------------
USB_REGS = """
UFRML F66
UFRMH F67
UIR F68 URSTIF UERRIF:r ACTVIF TRNIF IDLEIF STALLIF SOFIF -
UIE F69 URSTIE UERRIE ACTVIE TRNIE IDLEIE STALLIE SOFIE -
UEIR F6A PIDEF CRC5EF CRC16EF DFN8EF BTOEF - - BTSEF
UEIE F6B PIDEE CRC5EE CRC16EE DFN8EE BTOEE - - BTSEE
USTAT F6C - PPBI:r DIR:r ENDP0:r ENDP1:r ENDP2:r ENDP3:r -
UCON F6D - SUSPND RESUME USBEN PKTDIS SE0:r PPBRST -
UADDR F6E ADDR0 ADDR1 ADDR2 ADDR3 ADDR4 ADDR5 ADDR6 -
UCFG F6F PPB0 PPB1 FSEN UTRDIS UPUEN - UOEMON UTEYE
""" + ''.join('UEP%d %X EPSTALL EPINEN EPOUTEN EPCONDIS EPHSHK - - -\n' % (n, 0xF70 + n) for n in range(16))

def regs_2455(forty):
    r = """
%s
PORTA F80 RA0 RA1 RA2 RA3 RA4 RA5 RA6 -
PORTB F81 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
PORTC F82 RC0 RC1 RC2 - RC4:r RC5:r RC6 RC7
@PORTDE
LATA F89 LATA0 LATA1 LATA2 LATA3 LATA4 LATA5 LATA6 -
LATB F8A LATB0 LATB1 LATB2 LATB3 LATB4 LATB5 LATB6 LATB7
LATC F8B LATC0 LATC1 LATC2 - - - LATC6 LATC7
@LATDE
TRISA F92 TRISA0 TRISA1 TRISA2 TRISA3 TRISA4 TRISA5 TRISA6 -
TRISB F93 TRISB0 TRISB1 TRISB2 TRISB3 TRISB4 TRISB5 TRISB6 TRISB7
TRISC F94 TRISC0 TRISC1 TRISC2 - - - TRISC6 TRISC7
@TRISDE
OSCTUNE F9B TUN0 TUN1 TUN2 TUN3 TUN4 - - INTSRC
PIE1 F9D TMR1IE TMR2IE CCP1IE SSPIE TXIE RCIE ADIE @SPPIE
PIR1 F9E TMR1IF TMR2IF CCP1IF SSPIF TXIF:r RCIF:r ADIF @SPPIF
IPR1 F9F TMR1IP TMR2IP CCP1IP SSPIP TXIP RCIP ADIP @SPPIP
PIE2 FA0 CCP2IE TMR3IE HLVDIE BCLIE EEIE USBIE CMIE OSCFIE
PIR2 FA1 CCP2IF TMR3IF HLVDIF BCLIF EEIF USBIF CMIF OSCFIF
IPR2 FA2 CCP2IP TMR3IP HLVDIP BCLIP EEIP USBIP CMIP OSCFIP
EECON1 FA6 RD WR WREN WRERR FREE - CFGS EEPGD
EECON2 FA7
EEDATA FA8
EEADR FA9
%s
SPBRGH FB0
T3CON FB1 TMR3ON TMR3CS NOT_T3SYNC T3CCP1 T3CKPS0 T3CKPS1 T3CCP2 RD16
TMR3L FB2
TMR3H FB3
CMCON FB4 CM0 CM1 CM2 CIS C1INV C2INV C1OUT:r C2OUT:r
CVRCON FB5 CVR0 CVR1 CVR2 CVR3 CVRSS CVRR CVROE CVREN
@ECCP
BAUDCON FB8 ABDEN WUE - BRG16 TXCKP RXDTP RCIDL:r ABDOVF
CCP2CON FBA CCP2M0 CCP2M1 CCP2M2 CCP2M3 DC2B0 DC2B1 - -
CCPR2L FBB
CCPR2H FBC
CCP1CON FBD CCP1M0 CCP1M1 CCP1M2 CCP1M3 DC1B0 DC1B1 @P1M
CCPR1L FBE
CCPR1H FBF
ADCON2 FC0 ADCS0 ADCS1 ADCS2 ACQT0 ACQT1 ACQT2 - ADFM
ADCON1 FC1 PCFG0 PCFG1 PCFG2 PCFG3 VCFG0 VCFG1 - -
ADCON0 FC2 ADON GO_DONE CHS0 CHS1 CHS2 CHS3 - -
ADRESL FC3
ADRESH FC4
%s
T2CON FCA T2CKPS0 T2CKPS1 TMR2ON T2OUTPS0 T2OUTPS1 T2OUTPS2 T2OUTPS3 -
PR2 FCB
TMR2 FCC
T1CON FCD TMR1ON TMR1CS NOT_T1SYNC T1OSCEN T1CKPS0 T1CKPS1 T1RUN:r RD16
TMR1L FCE
TMR1H FCF
RCON FD0 NOT_BOR NOT_POR NOT_PD:r NOT_TO:r NOT_RI - SBOREN IPEN
WDTCON FD1 SWDTEN - - - - - - -
HLVDCON FD2 HLVDL0 HLVDL1 HLVDL2 HLVDL3 HLVDEN IRVST:r - VDIRMAG
OSCCON FD3 SCS0 SCS1 IOFS:r OSTS:r IRCF0 IRCF1 IRCF2 IDLEN
%s
=CCP2CON FBA - - - - CCP2Y CCP2X - -
=CCP1CON FBD - - - - CCP1Y CCP1X - -
=ADCON0 FC2 - GO - - - - - -
=ADCON0 FC2 - DONE - - - - - -
=T2CON FCA - - - TOUTPS0 TOUTPS1 TOUTPS2 TOUTPS3 -
=WDTCON FD1 SWDTE - - - - - - -
=UIE F69 - - ACTIVIE - - - - -
=UIR F68 - - ACTIVIF - - - - -
@PORTEALIAS
""" % (USB_REGS, UART18_E, SSP18, CORE18_TOP)
    if forty:
        r = r.replace('@PORTDE', 'PORTD F83 RD0 RD1 RD2 RD3 RD4 RD5 RD6 RD7\nPORTE F84 RE0 RE1 RE2 RE3:r - - - -')
        r = r.replace('@LATDE', 'LATD F8C LATD0 LATD1 LATD2 LATD3 LATD4 LATD5 LATD6 LATD7\nLATE F8D LATE0 LATE1 LATE2 - - - - -')
        r = r.replace('@TRISDE', 'TRISD F95 TRISD0 TRISD1 TRISD2 TRISD3 TRISD4 TRISD5 TRISD6 TRISD7\n'
                      'TRISE F96 TRISE0 TRISE1 TRISE2 - - - - -')
        r = r.replace('@SPPIE', 'SPPIE').replace('@SPPIF', 'SPPIF').replace('@SPPIP', 'SPPIP')
        r = r.replace('@ECCP', 'ECCP1AS FB6 PSSBD0 PSSBD1 PSSAC0 PSSAC1 ECCPAS0 ECCPAS1 ECCPAS2 ECCPASE\n'
                      'ECCP1DEL FB7 PDC0 PDC1 PDC2 PDC3 PDC4 PDC5 PDC6 PRSEN')
        r = r.replace('@P1M', 'P1M0 P1M1')
        r = r.replace('@PORTEALIAS', '=PORTE F84 - - - - - - - RDPU')
        r = ('SPPDATA F62\nSPPCFG F63 WS0 WS1 WS2 WS3 CLK1EN CSEN CLKCFG0 CLKCFG1\n'
             'SPPEPS F64 ADDR0 ADDR1 ADDR2 ADDR3 SPPBUSY:r - WRSPP:r RDSPP:r\n'
             'SPPCON F65 SPPEN SPPOWN - - - - - -\n') + r
    else:
        r = r.replace('@PORTDE', 'PORTE F84 - - - RE3:r - - - -')
        r = r.replace('@LATDE\n', '').replace('@TRISDE\n', '')
        r = r.replace('@SPPIE', '-').replace('@SPPIF', '-').replace('@SPPIP', '-')
        r = r.replace('@ECCP\n', '').replace('@P1M', '- -').replace('@PORTEALIAS\n', '')
    return r

def cfg_2455(forty):
    cpudiv = word(0x300000, 0x00, '_CONFIG1L', [
        field('PLLDIV', 'PLL prescaler (input to the 96 MHz PLL must be 4 MHz)', 0x07, [
            ('5', 0x4, 'Divide by 5 - 20 MHz oscillator input'),
            ('1', 0x0, 'No prescale - 4 MHz oscillator input'),
            ('2', 0x1, 'Divide by 2 - 8 MHz oscillator input'),
            ('3', 0x2, 'Divide by 3 - 12 MHz oscillator input'),
            ('4', 0x3, 'Divide by 4 - 16 MHz oscillator input'),
            ('6', 0x5, 'Divide by 6 - 24 MHz oscillator input'),
            ('10', 0x6, 'Divide by 10 - 40 MHz oscillator input'),
            ('12', 0x7, 'Divide by 12 - 48 MHz oscillator input')]),
        field('CPUDIV', 'System clock postscaler', 0x18, [
            ('OSC1_PLL2', 0x00, 'Primary oscillator /1 - 96 MHz PLL /2'),
            ('OSC2_PLL3', 0x08, 'Primary oscillator /2 - 96 MHz PLL /3'),
            ('OSC3_PLL4', 0x10, 'Primary oscillator /3 - 96 MHz PLL /4'),
            ('OSC4_PLL6', 0x18, 'Primary oscillator /4 - 96 MHz PLL /6')]),
        field('USBDIV', 'USB clock source (low-speed mode)', 0x20, [
            ('2', 0x20, '96 MHz PLL divided by 2'),
            ('1', 0x00, 'Primary oscillator directly')])], '_1L')
    fosc = field('FOSC', 'Oscillator', 0x0F, [
        ('HSPLL_HS', 0xE, 'HS with PLL - HS used by USB'),
        ('HS', 0xC, 'HS - high-speed crystal - HS used by USB'),
        ('XTPLL_XT', 0x2, 'XT with PLL - XT used by USB'),
        ('XT_XT', 0x0, 'XT - crystal or resonator - XT used by USB'),
        ('ECIO_EC', 0x4, 'EC external clock - RA6 is I/O - EC used by USB'),
        ('EC_EC', 0x5, 'EC external clock - CLKO on RA6 - EC used by USB'),
        ('ECPLLIO_EC', 0x6, 'EC with PLL - RA6 is I/O - EC used by USB'),
        ('ECPLL_EC', 0x7, 'EC with PLL - CLKO on RA6 - EC used by USB'),
        ('INTOSCIO_EC', 0x8, 'Internal oscillator - RA6 is I/O - EC used by USB'),
        ('INTOSC_EC', 0x9, 'Internal oscillator - CLKO on RA6 - EC used by USB'),
        ('INTOSC_XT', 0xA, 'Internal oscillator - XT used by USB'),
        ('INTOSC_HS', 0xB, 'Internal oscillator - HS used by USB')])
    return cfg_4520_family(fosc, usb=True, cpu_div=cpudiv) + cfg_common_tail(4, True, icprt=forty)

PINS_2455 = ('RA0=AN0 RA1=AN1 RA2=AN2/CVREF RA3=AN3 RA4=T0CKI/RCV RA5=AN4/SS/HLVDIN RA6=OSC2/CLKO '
             'RB0=AN12/INT0/FLT0/SDI/SDA RB1=AN10/INT1/SCK/SCL RB2=AN8/INT2/VMO RB3=AN9/VPO '
             'RB4=AN11/KBI0 RB5=KBI1/PGM RB6=KBI2/PGC RB7=KBI3/PGD '
             'RC0=T1OSO/T13CKI RC1=T1OSI/CCP2/UOE RC2=CCP1 RC4=VM RC5=VP RC6=TX/CK RC7=RX/DT/SDO')
PINS_4550_EXTRA = (' RC2=P1A RD0=SPP0 RD1=SPP1 RD2=SPP2 RD3=SPP3 RD4=SPP4 RD5=SPP5/P1B RD6=SPP6/P1C '
                   'RD7=SPP7/P1D RE0=AN5/CK1SPP RE1=AN6/CK2SPP RE2=AN7/OESPP RE3=MCLR/VPP')

def dev_2455(name, forty):
    return dict(
        name=name, core=18, gpr=255, vpp=('9.000', '13.250'), vdd=('4.200', '5.500'),
        pgm_words=16384, pgm_bytes=32768, numbanks=15, split=0x60,
        bankmask=0x7F00, unused=[(0xF00, 0xF5F)], mirror=[], maxram=0xFFF, sfr_start=0xF60,
        regs=regs_2455(forty), config=cfg_2455(forty),
        pins=PINS_2455 + (PINS_4550_EXTRA if forty else ' RE3=MCLR/VPP'))

D18F4550 = dev_2455('18F4550', True)
D18F2550 = dev_2455('18F2550', False)
