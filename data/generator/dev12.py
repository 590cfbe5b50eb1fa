from cfg import *

# The OPTION register of the 12-bit core is written by the OPTION instruction and
# sits beside TMR0; the GPIO direction register (TRIS instruction) beside GPIO.
OPT12_GP = '!OPTION_REG 001 PS0 PS1 PS2 PSA T0SE T0CS GPPU GPWU'
EXTRA_GP = {'OPTION_REG': [('NOT_GPPU', 6), ('NOT_GPWU', 7)]}

def cp12(bit):
    return field('CP', 'Code protection', 1 << bit,
                 [('OFF', 1 << bit, 'Code protection off'), ('ON', 0, 'Program memory protected')])

D10F200 = dict(
    name='10F200', core=12, gpr=31, vpp=('12.500', '13.500'), vdd=('2.000', '5.500'),
    pgm_words=256, pgm_bytes=384, numbanks=0, calmem='0FF',
    unused=[(0x07, 0x0F)], mirror=[], maxram=0x1F,
    regs="""
INDF 000
TMR0 001
PCL 002
STATUS 003 C DC Z NOT_PD:r NOT_TO:r - - GPWUF
FSR 004
OSCCAL 005 FOSC4 CAL0 CAL1 CAL2 CAL3 CAL4 CAL5 CAL6
GPIO 006 GP0 GP1 GP2 GP3:r - - - -
%s
!TRISIO 006
""" % OPT12_GP,
    extra_bits=EXTRA_GP,
    config=[word(0xFFF, 0xFFF, '_CONFIG', [
        wdte(2), cp12(3),
        onoff('MCLRE', 'Master Clear pin (GP3)', 4, first='on',
              on_text='GP3 is MCLR', off_text='GP3 is digital input - MCLR tied to VDD inside')])],
    pins='GP0=ICSPDAT GP1=ICSPCLK GP2=T0CKI/FOSC4 GP3=MCLR/VPP')

D12F508 = dict(
    name='12F508', core=12, gpr=31, vpp=('12.500', '13.500'), vdd=('2.000', '5.500'),
    pgm_words=512, pgm_bytes=768, numbanks=0, calmem='1FF',
    unused=[], mirror=[], maxram=0x1F,
    regs="""
INDF 000
TMR0 001
PCL 002
STATUS 003 C DC Z NOT_PD:r NOT_TO:r PA0 - GPWUF
FSR 004
OSCCAL 005 - CAL0 CAL1 CAL2 CAL3 CAL4 CAL5 CAL6
GPIO 006 GP0 GP1 GP2 GP3:r GP4 GP5 - -
%s
!TRISIO 006
""" % OPT12_GP,
    extra_bits=EXTRA_GP,
    config=[word(0xFFF, 0xFFF, '_CONFIG', [
        field('FOSC', 'Oscillator', 0x3, [
            ('INTRC', 0x2, 'Internal RC oscillator - GP4 and GP5 are I/O'),
            ('XT', 0x1, 'XT - crystal or resonator on GP4 and GP5'),
            ('LP', 0x0, 'LP - low-power crystal on GP4 and GP5'),
            ('EXTRC', 0x3, 'External RC on GP5 - GP4 is I/O')]),
        wdte(2), cp12(3),
        onoff('MCLRE', 'Master Clear pin (GP3)', 4, first='on',
              on_text='GP3 is MCLR', off_text='GP3 is digital input - MCLR tied to VDD inside')])],
    pins='GP0=ICSPDAT GP1=ICSPCLK GP2=T0CKI GP3=MCLR/VPP GP4=OSC2 GP5=OSC1/CLKIN')

D16F54 = dict(
    name='16F54', core=12, gpr=31, vpp=('12.500', '13.500'), vdd=('2.000', '5.500'),
    pgm_words=512, pgm_bytes=768, numbanks=0,
    unused=[], mirror=[], maxram=0x1F,
    regs="""
INDF 000
TMR0 001
PCL 002
STATUS 003 C DC Z NOT_PD:r NOT_TO:r PA0 PA1 PA2
FSR 004
PORTA 005 RA0 RA1 RA2 RA3 - - - -
PORTB 006 RB0 RB1 RB2 RB3 RB4 RB5 RB6 RB7
!OPTION_REG 001 PS0 PS1 PS2 PSA T0SE T0CS - -
!TRISA 005
!TRISB 006
""",
    config=[word(0xFFF, 0xFFF, '_CONFIG', [
        field('FOSC', 'Oscillator', 0x3, [
            ('XT', 0x1, 'XT - crystal or resonator'),
            ('HS', 0x2, 'HS - high-speed crystal or resonator'),
            ('LP', 0x0, 'LP - low-power crystal'),
            ('RC', 0x3, 'RC - resistor and capacitor')]),
        wdte(2), cp12(3)])],
    pins='RB6=ICSPCLK RB7=ICSPDAT')
