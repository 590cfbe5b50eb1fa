import sys; sys.path.insert(0,'.')
import devices, gen
devices.DEVICES[:] = [d for d in devices.DEVICES if d['name'] in ('16F877A','16F84A','18F452')]
gen.DEVICES = devices.DEVICES
gen.OUT = '/work/main/data'
gen.main()
