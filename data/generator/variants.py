import re, glob, sys
sys.path.insert(0, '.')
from devices import DEVICES
from gen import parse_regs
names = set()
for d in DEVICES:
    for kind, rn, a, bits in parse_regs(d['regs']):
        names.add(rn.upper())
        for b, _ in bits:
            if b != '-': names.add(b.upper())
names |= {'W', 'F'}
text = ''.join(open(f).read() for f in sorted(glob.glob('/work/shared/spec/piece-0*.md')))
found = {}
for q in re.findall(r'"((?:        |\t)[A-Za-z]+[ \t]+[^"]*)"', text):
    for w in re.findall(r'[A-Za-z_][A-Za-z0-9_]*', q.split(None, 1)[1] if len(q.split(None,1))>1 else ''):
        if w.upper() in names and w != w.upper():
            found.setdefault(w, 0); found[w] += 1
print(sorted(found.items()))
