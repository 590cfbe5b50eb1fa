import sys
def rhe(x):  # round half even
    import math
    f = math.floor(x); d = x - f
    if d > 0.5: return f + 1
    if d < 0.5: return f
    return f if f % 2 == 0 else f + 1
def load(path, dev):
    lines = open(path, newline='').read().split('\r\n')
    i = next(k for k, l in enumerate(lines) if l.split('@')[1:2] == [dev]) + 1
    top = 0; nb = 0; kinds = {}; slots = {}; names = {}; split = 0; mask = 0; words = 0
    while i < len(lines):
        f = lines[i].split('@'); i += 1; k = f[0].lower(); u = len(f) - 1
        if k == 'gpr': top = int(f[1])
        elif k == 'numbanks': nb = int(f[1])
        elif k == 'pgmmem': words = int(f[2])
        elif k == 'accessbanksplitoffset': split = int(f[1])
        elif k == 'unusedbankmask': mask = int(f[1])
        elif k in ('unusedregs', 'mirrorregs'):
            for j in range(2, u, 2):
                a = int(f[j], 16)
                if a / (nb + 1) > top: top = rhe(a / (nb + 1))
                if top > 128: top = 255
            if top in (0, 128): top = 127
            elif 1 <= top <= 31: top = 31
            elif 32 <= top <= 126: top = 127
            K = 2 if k == 'unusedregs' else 4
            if K == 4 and u <= 4: print('mirror record ignored', lines[i-1]); continue
            G = max(1, rhe(u / 2 - 1)); S = top + 1
            j = 1
            while j <= G:
                m = 2 * j - 1; kk = 0
                for a in range(int(f[m], 16), int(f[m + 1], 16) + 1):
                    b, o = divmod(a, S)
                    if K == 4:
                        F = 1 if m == 1 else 4
                        sl = slots.setdefault((b, o), [0] * 17); s = sl.index(0)
                        if f[m + 2] != '':
                            p = int(f[m + 2], 16) + kk; sl[s] = p
                            pc = (p // S, o); slots.setdefault(pc, [0] * 17)[s] = a; kinds[pc] = 4
                        else:
                            sl[s] = a; kinds[(b, o)] = 4
                        kk += 1
                        kinds[(b, o)] = F
                    else:
                        kinds[(b, o)] = 2
                j += 2
        elif k in ('sfr', 'nmmr'):
            if u > 11: print('skipped', lines[i-1]); continue
            a = int(f[2], 16); S = top + 1; b, o = divmod(a, S)
            assert b <= 30 and o <= 255, lines[i-1]
            if k == 'sfr' and (b, o) not in names: names[(b, o)] = f[1]
        elif k == 'compatibility': break
    S = top + 1
    for b in range(nb + 1):
        if format(mask, '016b')[16 - b - 1 + 0] == '1' if b < 16 else False:
            for o in range(top + 1): kinds[(b, o)] = 2
    if split > 0:
        for o in range(split):
            if kinds.get((0, o), 0) != 2: kinds[(0, o)] = 3
        for o in range(split, top + 1):
            kinds[(nb, o)] = 2 if (nb, o) not in names or kinds.get((nb, o), 0) == 2 else 3
    # ResolveMirror (counting + copy)
    free = 0
    for o in range(top + 1):
        for b in range(nb + 1):
            kd = kinds.get((b, o), 0); nm = names.get((b, o))
            if nm is None and kd in (0, 1, 3): free += 1
            if nm and kd == 1:
                mb = slots[(b, o)][0] // S
                if (mb, o) not in names and kinds.get((mb, o)) == 4: names[(mb, o)] = nm
            if nm is None and kd == 4:
                sb = slots[(b, o)][0] // S
                if kinds.get((sb, o)) != 1 and sb != 0: sb -= 1
                if kinds.get((sb, o)) == 1 and (sb, o) in names: names[(b, o)] = names[(sb, o)]
    tables = []
    for b in range(nb + 1):
        fi, la = top, 0
        for o in range(top + 1):
            if (b, o) in names or kinds.get((b, o), 0) == 2: continue
            kd = kinds.get((b, o), 0)
            if kd == 0 or (kd in (1, 3) and b == 0):
                fi = min(fi, o); la = max(la, o)
        if la < fi: fi = la
        tables.append((hex(fi), hex(la)))
    def sel(n): return 0 if n == 0 else 1 if n == 1 else 2 if n <= 3 else 3 if n <= 8 else 4 if n <= 16 else 0
    bs, ps = sel(nb), sel(words // 2048)
    if dev.startswith('18'): bs, ps = 1, 0
    # unnamed kind-4 leftovers = mirrors whose source is unnamed GPR (ok) ; named sfr mirrors check
    return dict(top=top, free=free, banks=tables, bank_sel=bs, page_sel=ps,
                status_mirrors=[names.get((b, 3)) for b in range(nb + 1)])
if __name__ == '__main__':
    import devices
    for d in devices.DEVICES:
        print(d['name'], load('out/device/QorDevice.dev', d['name']))
