"""Helpers for configuration fields: field(sym, name, text, mask, [(key, value, text)])."""

def field(sym, text, mask, settings, name=None):
    return {'sym': sym, 'name': name or sym, 'text': text, 'mask': mask, 'settings': settings}

def onoff(sym, text, bit, on_is_one=True, first='off', on_text='Enabled', off_text='Disabled', name=None):
    m = 1 << bit
    on = ('ON', m if on_is_one else 0, on_text)
    off = ('OFF', 0 if on_is_one else m, off_text)
    return field(sym, text, m, [off, on] if first == 'off' else [on, off], name)

def word(addr, erased, sym, fields, suffix=''):
    return {'addr': addr, 'erased': erased, 'sym': sym, 'fields': fields, 'suffix': suffix}

# 14-bit items
def pwrte(bit):
    return onoff('PWRTE', 'Power-up Timer', bit, on_is_one=False, first='on')

def wdte(bit):
    return onoff('WDTE', 'Watchdog Timer', bit, first='off')

def boren(bit):
    return onoff('BOREN', 'Brown-out Reset', bit, first='on')

def lvp(bit):
    return onoff('LVP', 'Low-Voltage Programming (RB3/PGM pin)', bit, first='off',
                 on_text='Enabled - RB3 is PGM', off_text='Disabled - RB3 is digital I/O')

def mclre(bit, pin):
    return onoff('MCLRE', 'Master Clear pin (%s)' % pin, bit, first='on',
                 on_text='%s is MCLR' % pin, off_text='%s is digital input - MCLR tied to VDD inside' % pin)

def cp14(mask, text='Program memory code protection'):
    return field('CP', text, mask, [('OFF', mask, 'Code protection off'), ('ON', 0, 'All program memory protected')])

def cpd14(bit):
    return field('CPD', 'Data EEPROM code protection', 1 << bit,
                 [('OFF', 1 << bit, 'Data EEPROM protection off'), ('ON', 0, 'Data EEPROM protected')])

def debug14(bit):
    return field('DEBUG', 'In-Circuit Debugger', 1 << bit,
                 [('OFF', 1 << bit, 'Debugger disabled - RB6 and RB7 are digital I/O'),
                  ('ON', 0, 'Debugger enabled - RB6 and RB7 used by the debugger')])

# 18-series items
def cp18(name_prefix, text_fmt, blocks, bit0=0, sym=None):
    return [field('%s%d' % (name_prefix, i), text_fmt % i, 1 << (bit0 + i),
                  [('OFF', 1 << (bit0 + i), 'Not protected'), ('ON', 0, 'Protected')]) for i in blocks]

def wdtps18(bits, shift):
    st = []
    for k in range(bits ** 0 and (1 << bits)):
        pass
    n = 1 << bits
    st = [('%d' % (1 << k), k << shift, '1:%d' % (1 << k)) for k in range(n - 1, -1, -1)]
    return field('WDTPS', 'Watchdog Timer postscaler', (n - 1) << shift, st)
