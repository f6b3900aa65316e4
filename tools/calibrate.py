#!/usr/bin/env python3
"""Calibrate the critical gill accumulation (CRITICAL) of VESK's parameter files.

For every metal and organism with a published LC50, the engine is run on that pair's calibration
water and CRITICAL is bisected (in log space, between 0.001 nmol/g wet and the site density) until the
predicted LC50 meets the target. The LC50 rises monotonically with CRITICAL, so the bisection always
converges. Pairs without data take the CRITICAL of the pair named as their fall-back.

    python3 tools/calibrate.py                  # calibrate every pair and print the table
    python3 tools/calibrate.py --write          # ... and write CRITICAL into data/Model/*.dat
    python3 tools/calibrate.py --check          # only run the shipped files on their calibration waters
    python3 tools/calibrate.py Cu_FHM Zn_DM     # only these pairs

The engine is run as VESK_ROV8 /S VESK.SCR in a scratch folder (the script file keeps the case of the
file names), in toxicity mode with search algorithm 4 as the desktop runs it. Standard library only.
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODEL_DIR = os.path.join(ROOT, 'data', 'Model')
DATABASE = 'VESK_Organic.db'

METAL_NAMES = {'Cu': 'Copper', 'Ag': 'Silver', 'Cd': 'Cadmium', 'Zn': 'Zinc'}
MOLAR_MASS = {'Cu': 63.546, 'Ag': 107.868, 'Cd': 112.414, 'Zn': 65.38}
SITE_DENSITY = {'Cu': 30.0, 'Ag': 35.0, 'Cd': 80.0, 'Zn': 30.0}  # nmol/g wet

# Standard synthetic test waters (mol/L): US EPA recipes and the ISO 6341 Daphnia medium.
ION_ORDER = ('Ca', 'Mg', 'Na', 'K', 'SO4', 'Cl', 'DIC')
WATERS = {
    'very soft': dict(Ca=4.36E-5, Mg=6.23E-5, Na=1.428E-4, K=6.71E-6, SO4=1.059E-4, Cl=6.71E-6, DIC=1.428E-4, pH=6.6),
    'soft': dict(Ca=1.742E-4, Mg=2.492E-4, Na=5.714E-4, K=2.68E-5, SO4=4.235E-4, Cl=2.68E-5, DIC=5.714E-4, pH=7.4),
    'moderately hard': dict(Ca=3.485E-4, Mg=4.985E-4, Na=1.1428E-3, K=5.37E-5, SO4=8.470E-4, Cl=5.37E-5,
                            DIC=1.1428E-3, pH=7.6),
    'hard': dict(Ca=6.970E-4, Mg=9.970E-4, Na=2.2855E-3, K=1.073E-4, SO4=1.6939E-3, Cl=1.073E-4, DIC=2.2855E-3, pH=7.8),
    'very hard': dict(Ca=1.3940E-3, Mg=1.9939E-3, Na=4.5710E-3, K=2.146E-4, SO4=3.3879E-3, Cl=2.146E-4,
                      DIC=4.5710E-3, pH=8.2),
    'ISO 6341': dict(Ca=2.0E-3, Mg=5.0E-4, Na=7.7E-4, K=7.7E-5, SO4=5.0E-4, Cl=4.077E-3, DIC=7.7E-4, pH=7.8),
    # Heijerick et al. 2002 Daphnia magna zinc medium
    'Heijerick zinc medium': dict(Ca=2.5E-4, Mg=2.5E-4, Na=7.7E-5, K=7.7E-5, SO4=2.5E-4, Cl=5.0E-4, DIC=7.7E-5, pH=7.0),
}
# Laboratory waters carry no measurable sulfide; a trace keeps the sulfide chemistry defined.
SULFIDE = 1E-10


def water(name, factor=1.0):
    """Ion concentrations (mol/L) of a standard water, every ion scaled by factor."""
    w = WATERS[name]
    return {k: w[k] * factor for k in ION_ORDER}


def hardness(ions):
    """Hardness in mg/L CaCO3."""
    return (ions['Ca'] + ions['Mg']) * 100086.9


ORGANISMS = {'FHM': ('Fathead', 'Minnow', 'fathead minnow'), 'RT': ('Rainbow', 'Trout', 'rainbow trout'),
             'DM': ('Daphnia', 'Magna', 'Daphnia magna'), 'DP': ('Daphnia', 'Pulex', 'Daphnia pulex'),
             'CD': ('Ceriodaphnia', 'Dubia', 'Ceriodaphnia dubia')}


class Pair:
    def __init__(self, key, water_name, factor, ph, doc, temp, target, source, ha=10.0, fallback=None):
        self.key = key
        self.metal, self.org = key.split('_')
        self.water_name, self.factor = water_name, factor
        self.ph, self.doc, self.temp, self.ha = ph, doc, temp, ha
        self.target = target          # LC50 in ug/L, or ('free activity', a) for the zinc Daphnia medium
        self.source = source
        self.fallback = fallback      # key of the pair whose CRITICAL is used when there are no data

    @property
    def file_name(self):
        w1, w2, _ = ORGANISMS[self.org]
        return f'{self.metal}_{w1}_{w2}_1_1_01.dat'

    @property
    def organism(self):
        return ORGANISMS[self.org][2]

    @property
    def ions(self):
        return water(self.water_name, self.factor) if self.water_name else None

    def water_text(self):
        if self.factor != 1.0:
            return f'{self.water_name} x{self.factor:g}'
        return self.water_name

    def observation(self, label='calibration', **over):
        o = dict(label=label, temp=self.temp, ha=self.ha, ph=self.ph, doc=self.doc, metal=-999.0)
        o.update(self.ions)
        o.update(over)
        return o


PAIRS = [
    Pair('Cu_FHM', 'very soft', 1.0, 7.0, 2.0, 20, 21.0,
         'regression of measured 96-h LC50s in soft lake waters (Welsh et al. 1993)'),
    Pair('Cu_DM', 'moderately hard', 1.0, 7.8, 2.0, 20, 65.0,
         '48-h EC50 regression over natural waters (Kramer et al. 2004)'),
    Pair('Cu_CD', 'moderately hard', 1.0, 8.3, 0.5, 25, 25.0, 'Wang et al. 2011'),
    Pair('Cu_DP', None, 1.0, None, None, None, None, 'no data found', fallback='Cu_CD'),
    Pair('Ag_RT', 'soft', 0.61, 7.4, 0.5, 12, 6.5, 'Davies et al. 1978'),
    Pair('Ag_FHM', 'soft', 0.61, 7.4, 0.5, 20, 6.5, 'Nebeker et al. 1983 (5.6 to 9.7)'),
    Pair('Ag_DM', 'soft', 0.61, 7.4, 0.5, 20, 0.9, 'Nebeker et al. 1983 (unfed)'),
    Pair('Cd_RT', 'soft', 1.0, 7.5, 0.5, 12, 3.0, 'Davies et al. 1993 (hardness 50 and alkalinity 30)'),
    Pair('Cd_FHM', None, 1.0, None, None, None, None, 'no data found', fallback='Cd_RT'),
    Pair('Cd_CD', None, 1.0, None, None, None, None, 'no data found', fallback='Cd_RT'),
    Pair('Zn_RT', 'soft', 0.71, 7.0, 0.5, 12, 110.0, 'Todd et al. 2009'),
    Pair('Zn_FHM', None, 1.0, None, None, None, None, 'no data found', fallback='Zn_RT'),
    Pair('Zn_DM', 'Heijerick zinc medium', 1.0, 7.0, 0.01, 20, ('free activity', 6E-6), 'Heijerick et al. 2002'),
]
PAIR = {p.key: p for p in PAIRS}


# ----------------------------------------------------------------------------------------------
# Running the engine

def default_engine():
    for cand in (os.environ.get('VESK_ENGINE_EXE'), os.path.join(ROOT, 'build', 'engine', 'VESK_ROV8')):
        if cand and os.path.exists(cand):
            return cand
    return os.path.join(ROOT, 'build', 'engine', 'VESK_ROV8')


def fnum(x):
    return repr(float(x))


def input_text(observations):
    """Observations in the engine's own layout (count, two heading lines, one line per observation)."""
    lines = [str(len(observations)), 'Label, Temp, HA, pH, Metal, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S', '']
    for o in observations:
        vals = [o['temp'], o['ha'], o['ph'], o['metal'], o['doc']] + [o[k] for k in ION_ORDER] + [o.get('S', SULFIDE)]
        lines.append(o['label'].replace(' ', '_').replace(',', ';') + ', ' + ', '.join(fnum(v) for v in vals))
    return '\r\n'.join(lines) + '\r\n'


def set_critical(text, critical):
    new, n = re.subn(r'^\[CRITICAL\]:.*$', f'[CRITICAL]: {critical}', text, flags=re.M)
    if n != 1:
        raise ValueError('no [CRITICAL] line')
    return new


class EngineError(RuntimeError):
    pass


class SimRow:
    def __init__(self, line, n_gill):
        self.line = line
        self.mode = line[42:53].strip()
        self.ph = float(line[53:60])
        cells = [line[60 + 11 * i: 71 + 11 * i] for i in range(5 + n_gill)]
        vals = [float(c) for c in cells]
        self.dissolved, self.free, self.activity, self.org, self.torg = vals[:5]
        self.gill = vals[5:]

    @property
    def accumulation(self):
        return sum(self.gill)


def run_engine(param_path, observations, toxicity=True, critical=None, engine=None, database_dir=None,
               keep=None, database=None):
    """Run the engine on the observations; return the .sim rows (and the .det lines)."""
    engine = os.path.abspath(engine or default_engine())
    tmp = keep or tempfile.mkdtemp(prefix='vesk_cal_')
    try:
        with open(param_path, 'rb') as f:
            text = f.read().decode('cp1252')
        if critical is not None:
            text = set_critical(text, critical)
        with open(os.path.join(tmp, 'model.dat'), 'wb') as f:
            f.write(text.encode('cp1252'))
        db_src = database or os.path.join(database_dir or os.path.dirname(param_path), DATABASE)
        shutil.copy(db_src, os.path.join(tmp, DATABASE))
        with open(os.path.join(tmp, 'waters.txt'), 'wb') as f:
            f.write(input_text(observations).encode('cp1252'))
        options = '/Q /A4' + (' /L' if toxicity else '')
        with open(os.path.join(tmp, 'VESK.SCR'), 'wb') as f:
            f.write(f'model.dat\r\nwaters.txt\r\n{options}\r\n'.encode())
        proc = subprocess.run([engine, '/S', 'VESK.SCR'], cwd=tmp, capture_output=True, timeout=600)
        console = (proc.stdout + proc.stderr).decode('cp1252', 'replace')
        sim_path = os.path.join(tmp, 'waters.sim')
        if not os.path.exists(sim_path):
            raise EngineError(f'engine wrote no result file: {console.strip()}')
        with open(sim_path, 'rb') as f:
            sim = f.read().decode('cp1252').splitlines()
        with open(os.path.join(tmp, 'waters.det'), 'rb') as f:
            det = f.read().decode('cp1252').splitlines()
        n_gill = len(re.findall(r'^\[Gill-Metal\]', text, flags=re.M))
        rows = [SimRow(l, n_gill) for l in sim[3:] if l.strip()]
        if len(rows) != len(observations):
            raise EngineError(f'{len(rows)} of {len(observations)} observations computed: {console.strip()}')
        return rows, det
    finally:
        if keep is None:
            shutil.rmtree(tmp, ignore_errors=True)


def lc50_ugl(pair, param_path, critical=None, engine=None, obs=None, database=None):
    rows, _ = run_engine(param_path, [obs or pair.observation()], critical=critical, engine=engine,
                         database=database)
    return rows[0].dissolved * MOLAR_MASS[pair.metal] * 1e6


# ----------------------------------------------------------------------------------------------
# Targets and bisection

def free_activity_target(pair, param_path, engine=None):
    """Total zinc (ug/L) at which the free Zn2+ activity reaches the target, by bisection on the total."""
    want = pair.target[1]
    lo, hi = math.log(1e-9), math.log(1e-2)
    for _ in range(80):
        mid = (lo + hi) / 2
        rows, _ = run_engine(param_path, [pair.observation(metal=math.exp(mid))], toxicity=False, engine=engine)
        act = rows[0].activity
        if abs(act / want - 1) < 1e-4:
            break
        if act < want:
            lo = mid
        else:
            hi = mid
    return math.exp(mid) * MOLAR_MASS[pair.metal] * 1e6, rows[0]


def fmt_critical(x):
    return f'{x:.5g}'


def bisect_critical(pair, param_path, target, engine=None, tol=5e-4, log=None, database=None):
    """CRITICAL (nmol/g wet) at which the engine's LC50 equals target (ug/L)."""
    lo, hi = math.log(1e-3), math.log(SITE_DENSITY[pair.metal] * 0.999)
    steps = 0
    for steps in range(1, 101):
        mid = (lo + hi) / 2
        got = lc50_ugl(pair, param_path, critical=fmt_critical(math.exp(mid)), engine=engine, database=database)
        if log:
            log(f'  {pair.key}: CRITICAL {fmt_critical(math.exp(mid)):>9} -> LC50 {got:.5g} ug/L')
        if abs(got / target - 1) < tol or hi - lo < 1e-7:
            break
        if got < target:
            lo = mid
        else:
            hi = mid
    return float(fmt_critical(math.exp(mid))), got, steps


def status_line(pair, critical):
    if pair.fallback:
        src = PAIR[pair.fallback]
        return (f'UNCALIBRATED: no {pair.organism} toxicity data found; CRITICAL {critical} nmol/g wet is the '
                f'{src.organism} value')
    if isinstance(pair.target, tuple):
        tgt = f'the LC50 at free Zn2+ activity {pair.target[1]:g}'
    else:
        tgt = f'target LC50 {pair.target:g} ug/L'
    return (f'CRITICAL {critical} nmol/g wet calibrated with tools/calibrate.py: {pair.water_text()} water pH {pair.ph:g} '
            f'DOC {pair.doc:g} mg/L {pair.temp:g} C HA {pair.ha:g} % and {tgt}; source: {pair.source}')


def write_critical(pair, critical):
    path = os.path.join(MODEL_DIR, pair.file_name)
    with open(path, 'rb') as f:
        lines = f.read().decode('cp1252').split('\r\n')
    lines[2] = status_line(pair, critical) + '. Counts: components, species, phases, lists'
    text = set_critical('\r\n'.join(lines), critical)
    with open(path, 'wb') as f:
        f.write(text.encode('cp1252'))


def read_critical(path):
    with open(path, 'rb') as f:
        m = re.search(r'^\[CRITICAL\]:\s*(\S+)', f.read().decode('cp1252'), flags=re.M)
    return float(m.group(1))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('pairs', nargs='*', help='pair keys such as Cu_FHM (default: all)')
    ap.add_argument('--engine', help='path of VESK_ROV8 (default: $VESK_ENGINE_EXE or build/engine/VESK_ROV8)')
    ap.add_argument('--write', action='store_true', help='write the calibrated CRITICAL into data/Model')
    ap.add_argument('--check', action='store_true', help='only run the shipped files on their calibration waters')
    ap.add_argument('--verbose', action='store_true', help='show every bisection step')
    args = ap.parse_args(argv)
    keys = args.pairs or [p.key for p in PAIRS]
    for k in keys:
        if k not in PAIR:
            ap.error(f'unknown pair {k}; known: {", ".join(PAIR)}')
    log = (lambda s: print(s, file=sys.stderr)) if args.verbose else None

    results = {}
    print('| Pair | Parameter file | Calibration water | pH | DOC mg/L | T °C | Target LC50 µg/L | CRITICAL nmol/g wet '
          '| Predicted LC50 µg/L | Deviation | Bisection steps |')
    print('|---|---|---|---|---|---|---|---|---|---|---|')
    order = [k for k in keys if not PAIR[k].fallback] + [k for k in keys if PAIR[k].fallback]
    for k in order:
        p = PAIR[k]
        path = os.path.join(MODEL_DIR, p.file_name)
        if p.fallback:
            src = PAIR[p.fallback]
            crit = results.get(src.key, read_critical(os.path.join(MODEL_DIR, src.file_name)))
            if args.write:
                write_critical(p, fmt_critical(crit))
            print(f'| {k} | {p.file_name} | (no data: {p.organism}) | | | | | {fmt_critical(crit)} (from {src.key}) '
                  f'| | uncalibrated | |')
            continue
        target = p.target
        note = ''
        if isinstance(target, tuple):
            target, row = free_activity_target(p, path, engine=args.engine)
            note = f' (free Zn2+ activity {row.activity:.4g})'
        if args.check:
            crit, steps = read_critical(path), 0
            got = lc50_ugl(p, path, engine=args.engine)
        else:
            crit, got, steps = bisect_critical(p, path, target, engine=args.engine, log=log)
            got = lc50_ugl(p, path, critical=fmt_critical(crit), engine=args.engine)
        results[k] = crit
        if args.write and not args.check:
            write_critical(p, fmt_critical(crit))
        print(f'| {k} | {p.file_name} | {p.water_text()} | {p.ph:g} | {p.doc:g} | {p.temp:g} | {target:.4g}{note} '
              f'| {fmt_critical(crit)} | {got:.4g} | {100 * (got / target - 1):+.2f} % | {steps} |')
    return 0


if __name__ == '__main__':
    sys.exit(main())
