#!/usr/bin/env python3
"""Writes QorDevice.dev, QorINC.inc, Inc/P<dev>.inc and DEV_ini/<dev>.ini from the tables in devices*.py."""
import os, sys, re
sys.path.insert(0, os.path.dirname(__file__))
from devices import DEVICES

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
CRLF = '\r\n'

def parse_regs(text):
    """Lines: [kind]NAME ADDR [bits...]; kind '=' alias record, '!' nmmr. bit 'NAME:r' access."""
    regs = []
    for line in text.strip().splitlines():
        line = line.split('#')[0].strip()
        if not line:
            continue
        parts = line.split()
        kind = 'sfr'
        name = parts[0]
        if name[0] == '=':
            kind, name = 'alias', name[1:]
        elif name[0] == '!':
            kind, name = 'nmmr', name[1:]
        addr = int(parts[1], 16)
        bits = []
        for b in parts[2:]:
            acc = None
            if ':' in b:
                b, acc = b.split(':')
            if acc is None:
                acc = 'u' if b == '-' else 'rw'
            bits.append((b, acc))
        regs.append((kind, name, addr, bits))
    return regs

def hx(v, width=3):
    return format(v, 'X').rjust(width, '0')

def check_name(n):
    assert ',' not in n and '"' not in n and '@' not in n, n

def build(dev):
    name = dev['name']
    core = dev['core']
    regs = parse_regs(dev['regs'])
    w = 3
    dv = []
    dv.append('MicroProc@' + name)
    dv.append('gpr@%d' % dev['gpr'])
    dv.append('vpp@%s@%s' % dev['vpp'])
    dv.append('vdd@%s@%s' % dev['vdd'])
    words = dev['pgm_words']
    dv.append('pgmmem@000@%d@%d' % (words - 1, dev['pgm_bytes']))
    if dev.get('calmem'):
        dv.append('calmem@' + dev['calmem'])
    dv.append('numbanks@%d' % dev['numbanks'])
    if core == 18:
        dv.append('accessbanksplitoffset@%d' % dev['split'])
    dv.append('unusedbankmask@%d' % dev.get('bankmask', 0))
    for (a, b) in dev.get('unused', []):
        dv.append('unusedregs@%s@%s@%s@%s@' % (hx(a, w), hx(b, w), hx(a, w), hx(b, w)))
    for (a, b, m) in dev.get('mirror', []):
        dv.append('mirrorregs@%s@%s@%s@%s@' % (hx(a, w), hx(b, w), hx(m, w), hx(m + b - a, w)))
    for kind, rname, addr, bits in regs:
        check_name(rname)
        rk = 'sfr' if kind in ('sfr', 'alias') else 'nmmr'
        rec = [rk, rname, hx(addr, w)] + [b for b, _ in bits]
        rec.append('/'.join(a for _, a in bits))
        for f in rec:
            check_name(f)
        dv.append('@'.join(rec))
    # configuration
    for word in dev['config']:
        waddr, erased, fields = word['addr'], word['erased'], word['fields']
        used = 0
        for f in fields:
            used |= f['mask']
        fixed = erased & ~used
        dv.append('cfgbits@%X@%X' % (waddr, erased))
        for i, f in enumerate(fields):
            dv.append('field@%s@%s' % (f['name'], f['text']))
            for key, val, text in f['settings']:
                assert val & ~f['mask'] == 0, (name, f['name'], key)
                v = val | (fixed if i == 0 else 0)
                check_name(text)
                dv.append('setting@%X@%s' % (v, text))
    # pins
    allnames = set()
    for kind, rname, addr, bits in regs:
        allnames.add(rname.upper())
        for b, _ in bits:
            allnames.add(b.upper())
    pinbits = {}
    for kind, rname, addr, bits in regs:
        if kind == 'sfr' and (rname.startswith('PORT') or rname.startswith('GPIO')):
            for b, _ in bits:
                if b != '-':
                    pinbits[b] = rname
    for entry in dev.get('pins', '').split():
        pin, funcs = entry.split('=')
        assert pin in pinbits, (name, pin)
        for fn in funcs.split('/'):
            if fn.upper() in allnames:
                print('%s: pin function %s skipped (already a name)' % (name, fn), file=sys.stderr)
                continue
            check_name(fn)
            dv.append('pinfunc@%s@%s' % (fn, pin))
            allnames.add(fn.upper())
    dv.append('compatibility@True')
    return dv, regs

def inc_text(dev, regs):
    name = dev['name']
    core = dev['core']
    L = []
    L.append('; P%s.inc - register and bit names and configuration values of the %s' % (name, name))
    L.append('; for the Halvoren assembler. The same facts as the device block in QorDevice.dev.')
    L.append('#IFNDEF __%s' % name)
    L.append('\tMESSG P%s.inc belongs to the %s. Check the selected processor.' % (name, name))
    L.append('#ENDIF')
    L.append('\tNOLIST')
    L.append('')
    defined = {}
    REGNAMES.clear()
    def equ(sym, val, fmt):
        key = sym
        if key in defined:
            if defined[key] != val:
                print('%s: %s defined as %s and %s; second skipped' % (name, sym, defined[key], val), file=sys.stderr)
            return
        defined[key] = val
        L.append('%-16s EQU %s' % (sym, fmt(val)))
    aw = 3
    L.append('; Working register and destination bits')
    equ('W', 0, str)
    equ('F', 1, str)
    if core == 18:
        equ('ACCESS', 0, str)
        equ('BANKED', 1, str)
        L.append('')
        L.append('; Indirect-addressing register numbers for LFSR')
        equ('FSR0', 0, str)
        equ('FSR1', 1, str)
        equ('FSR2', 2, str)
    L.append('')
    L.append('; Registers')
    for kind, rname, addr, bits in regs:
        if kind == 'sfr':
            REGNAMES.add(rname.upper())
            equ(rname, addr, lambda v: '0x' + hx(v, aw))
    L.append('')
    for kind, rname, addr, bits in regs:
        named = [(i, b) for i, (b, _) in enumerate(bits) if b != '-']
        if not named:
            continue
        what = {'sfr': 'bits', 'alias': 'further bit names', 'nmmr': 'bits (written by instruction)'}[kind]
        L.append('; %s %s' % (rname, what))
        for i, b in named:
            equ(b, i, str)
        for extra, i in dev.get('extra_bits', {}).get(rname, []):
            equ(extra, i, str)
        L.append('')
    # Generated programs spell a few names in small or mixed letters, and the
    # assembler compares symbols with their case.
    vs = [v for v in VARIANTS if v.upper() in defined and v not in defined]
    if vs:
        L.append('; Spellings used by generated programs')
        for v in vs:
            equ(v, defined[v.upper()], lambda val, v=v: fmt_like(v, val, defined))
        L.append('')
    # RAM limits
    L.append('; Data memory')
    L.append('\t__MAXRAM 0x%s' % hx(dev['maxram'], aw))
    for a, b in badram(dev, regs):
        if a == b:
            L.append('\t__BADRAM 0x%s' % hx(a, aw))
        else:
            L.append('\t__BADRAM 0x%s-0x%s' % (hx(a, aw), hx(b, aw)))
    L.append('')
    # configuration
    L.append('; Configuration')
    for wi, word in enumerate(dev['config']):
        waddr, erased, fields = word['addr'], word['erased'], word['fields']
        wname = word['sym']
        equ(wname, waddr, lambda v: '0x%X' % v)
        suffix = word.get('suffix', '')
        for f in fields:
            for key, val, text in f['settings']:
                sym = '_%s_%s%s' % (f['sym'], key, suffix)
                v = (erased & ~f['mask']) | val
                equ(sym, v, lambda v, core=core: ('0x%02X' % v) if core == 18 else ('0x%X' % v))
    L.append('')
    L.append('\tLIST')
    return L

VARIANTS = ['Status', 'status', 'z', 'c', 'dc', 'w', 'f', 'tmr0', 'tmr0L', 'fsr', 'fsr0l', 'fsr0h',
            'fsr1l', 'fsr1h', 'fsr2l', 'fsr2h', 'sspcon', 'sspcon1', 'sspstat', 'cVRCON']

def fmt_like(v, val, defined):
    return str(val) if val < 8 and v.upper() not in REGNAMES else '0x' + hx(val, 3)

REGNAMES = set()

def badram(dev, regs):
    bad = set()
    for a, b in dev.get('unused', []):
        bad.update(range(a, b + 1))
    top = dev['numbanks']
    banksize = dev['gpr'] + 1
    for bank in range(16):
        if dev.get('bankmask', 0) >> bank & 1:
            bad.update(range(bank * banksize, (bank + 1) * banksize))
    if dev['core'] == 18:
        lo = dev['sfr_start']
        named = {addr for kind, n, addr, bits in regs if kind == 'sfr'}
        for a in range(lo, 0x1000):
            if a not in named:
                bad.add(a)
    bad = sorted(x for x in bad if x <= dev['maxram'])
    ranges = []
    for x in bad:
        if ranges and ranges[-1][1] == x - 1:
            ranges[-1][1] = x
        else:
            ranges.append([x, x])
    return ranges

def ini_text(dev):
    L = ['[Org]', 'Org_Start=000']
    if dev['core'] == 14:
        L.append('Org_High=004')
    elif dev['core'] == 18:
        L.append('Org_High=008')
        L.append('Org_Low=018')
    return L

def main():
    devlines = []
    inclines = []
    for dev in DEVICES:
        dv, regs = build(dev)
        devlines += dv
        inc = inc_text(dev, regs)
        for l in inc:
            assert ',' not in l and '"' not in l and 'microproc@' not in l.lower(), l
        inclines.append('MicroProc@' + dev['name'])
        inclines += inc
        with open(os.path.join(OUT, 'Inc', 'P%s.inc' % dev['name']), 'w', newline='') as f:
            f.write(CRLF.join(inc) + CRLF)
        with open(os.path.join(OUT, 'DEV_ini', '%s.ini' % dev['name']), 'w', newline='') as f:
            f.write(CRLF.join(ini_text(dev)) + CRLF)
    with open(os.path.join(OUT, 'device', 'QorDevice.dev'), 'w', newline='') as f:
        f.write(CRLF.join(devlines) + CRLF)
    with open(os.path.join(OUT, 'device', 'QorINC.inc'), 'w', newline='') as f:
        f.write(CRLF.join(inclines) + CRLF)

if __name__ == '__main__':
    main()
