#!/usr/bin/env python3
"""Check VESK's shipped parameter files against the measured trends and draw them.

For every metal and organism the engine is run on series built around the pair's calibration water
(uncalibrated pairs use the water of the pair whose CRITICAL they borrow):
  - DOC 0.5 to 20 mg/L;
  - hardness: calcium or magnesium (as sulfate) from a quarter to eight times the water's own;
  - pH 5.5 to 8.5;
  - sodium: 0 to 10 mmol/L added as NaCl or as Na2SO4;
  - the EPA standard waters, very soft to very hard, at their usual pH (DOC 2 mg/L, 20 C).
It prints the tables of docs/validation.md (markdown) and renders docs/validation_<pair>.png with
gnuplot. With --slope it also measures the copper-DOC slope for Daphnia magna (LC50 per mg/L of DOC)
with the shipped fulvic copper constant and with the constant of Tipping_Hurley.dat.

    python3 tools/validate.py [--engine PATH] [--no-plots] [--slope] [pairs...]
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calibrate as cal  # noqa: E402

DOCS = os.path.join(cal.ROOT, 'docs')
DOC_SERIES = [0.5, 1, 2, 5, 10, 20]
HARD_FACTORS = [0.25, 0.5, 1, 2, 4, 8]
PH_SERIES = [5.5, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5]
NA_ADDED = [0, 0.5e-3, 1e-3, 2e-3, 5e-3, 10e-3]
EPA = ['very soft', 'soft', 'moderately hard', 'hard', 'very hard']


def base_pair(pair):
    return cal.PAIR[pair.fallback] if pair.fallback else pair


def build_series(pair):
    """All observations of a pair, tagged with (series, x)."""
    b = base_pair(pair)
    obs, tags = [], []

    def add(series, x, o):
        o['label'] = f'{series}_{len(obs) + 1}'
        obs.append(o)
        tags.append((series, x))

    for doc in DOC_SERIES:
        add('DOC', doc, b.observation(doc=doc))
    ions = b.ions
    for f in HARD_FACTORS:
        extra = ions['Ca'] * (f - 1)
        o = b.observation(Ca=ions['Ca'] + extra, SO4=ions['SO4'] + extra)
        add('Ca', cal.hardness(dict(Ca=o['Ca'], Mg=o['Mg'])), o)
    for f in HARD_FACTORS:
        extra = ions['Ca'] * (f - 1)
        o = b.observation(doc=0.0, Ca=ions['Ca'] + extra, SO4=ions['SO4'] + extra)
        add('Ca0', cal.hardness(dict(Ca=o['Ca'], Mg=o['Mg'])), o)
    for f in HARD_FACTORS:
        extra = ions['Mg'] * (f - 1)
        o = b.observation(Mg=ions['Mg'] + extra, SO4=ions['SO4'] + extra)
        add('Mg', cal.hardness(dict(Ca=o['Ca'], Mg=o['Mg'])), o)
    for ph in PH_SERIES:
        add('pH', ph, b.observation(ph=ph))
    for na in NA_ADDED:
        add('NaCl', (ions['Na'] + na) * 1e3, b.observation(Na=ions['Na'] + na, Cl=ions['Cl'] + na))
    for na in NA_ADDED:
        add('Na2SO4', (ions['Na'] + na) * 1e3, b.observation(Na=ions['Na'] + na, SO4=ions['SO4'] + na / 2))
    for name in EPA:
        w = cal.water(name)
        o = dict(label='', temp=20, ha=10, ph=cal.WATERS[name]['pH'], doc=2.0, metal=-999.0)
        o.update(w)
        add('EPA', cal.hardness(w), o)
    return obs, tags


def run_pair(pair, engine):
    obs, tags = build_series(pair)
    rows, _ = cal.run_engine(os.path.join(cal.MODEL_DIR, pair.file_name), obs, engine=engine)
    mm = cal.MOLAR_MASS[pair.metal]
    series = {}
    for (name, x), r in zip(tags, rows):
        series.setdefault(name, []).append((x, r.dissolved * mm * 1e6))
    return series


def first_last(s):
    return s[0][1], s[-1][1]


def at(s, x):
    for xx, y in s:
        if abs(xx - x) < 1e-9:
            return y
    raise KeyError(x)


def rising(s):
    return all(b[1] > a[1] for a, b in zip(s, s[1:]))


def yes(flag):
    return 'yes' if flag else '**no**'


def trend_rows(pair, s):
    """(trend, measured expectation, prediction, shown?) rows for the table of one pair."""
    d05, d10 = at(s['DOC'], 0.5), at(s['DOC'], 10)
    rows = [('DOC 0.5 → 10 mg/L', 'rises; copper about tenfold' if pair.metal == 'Cu' else 'rises',
             f'{d05:.3g} → {d10:.3g} µg/L (×{d10 / d05:.1f})', rising(s['DOC']))]
    ca0, ca1 = first_last(s['Ca'])
    mg0, mg1 = first_last(s['Mg'])
    rows.append(('Ca ×0.25 → ×8 (as CaSO4)', 'rises (calcium protects)',
                 f'{ca0:.3g} → {ca1:.3g} µg/L (×{ca1 / ca0:.2f})', ca1 > ca0))
    if pair.metal == 'Cd':
        rows.append(('Mg ×0.25 → ×8 (as MgSO4)', 'rises far less than with Ca',
                     f'{mg0:.3g} → {mg1:.3g} µg/L (×{mg1 / mg0:.2f})', (mg1 / mg0) < (ca1 / ca0)))
    else:
        rows.append(('Mg ×0.25 → ×8 (as MgSO4)', 'part of hardness; no separate trend given',
                     f'{mg0:.3g} → {mg1:.3g} µg/L (×{mg1 / mg0:.2f})', None))
    z0, z1 = first_last(s['Ca0'])
    rows.append(('Ca ×0.25 → ×8 (as CaSO4), no DOC', 'rises (calcium protects)',
                 f'{z0:.3g} → {z1:.3g} µg/L (×{z1 / z0:.2f})', z1 > z0))
    e0, e1 = at(s['EPA'], cal.hardness(cal.water('very soft'))), at(s['EPA'], cal.hardness(cal.water('very hard')))
    rows.append(('EPA very soft → very hard (own pH, DOC 2)', 'rises', f'{e0:.3g} → {e1:.3g} µg/L (×{e1 / e0:.1f})',
                 e1 > e0))
    p55, p75 = at(s['pH'], 5.5), at(s['pH'], 7.5)
    if pair.metal == 'Cu':
        rows.append(('pH 5.5 → 7.5', 'rises (copper in soft water)', f'{p55:.3g} → {p75:.3g} µg/L (×{p75 / p55:.2f})',
                     rising([v for v in s['pH'] if v[0] <= 7.5])))
    else:
        rows.append(('pH 5.5 → 7.5', 'no measured trend given', f'{p55:.3g} → {p75:.3g} µg/L (×{p75 / p55:.2f})', None))
    n0, n1 = first_last(s['NaCl'])
    m0, m1 = first_last(s['Na2SO4'])
    expect = 'rises (sodium protects; chloride complexes silver)' if pair.metal == 'Ag' else 'rises or flat'
    rows.append(('Na +10 mmol/L as NaCl', expect, f'{n0:.3g} → {n1:.3g} µg/L (×{n1 / n0:.2f})', n1 >= n0 * 0.999))
    rows.append(('Na +10 mmol/L as Na2SO4', 'rises or flat (sodium alone)' if pair.metal == 'Ag' else 'rises or flat',
                 f'{m0:.3g} → {m1:.3g} µg/L (×{m1 / m0:.2f})', m1 >= m0 * 0.999))
    return rows


def plot(pair, s, outdir):
    tmp = tempfile.mkdtemp(prefix='vesk_plot_')
    try:
        for name, pts in s.items():
            with open(os.path.join(tmp, f'{name}.dat'), 'w') as f:
                for x, y in pts:
                    f.write(f'{x:.6g} {y:.6g}\n')
        title = f'{cal.METAL_NAMES[pair.metal]}, {pair.organism}'
        if pair.fallback:
            title += f' (uncalibrated: CRITICAL of {cal.PAIR[pair.fallback].organism})'
        b = base_pair(pair)
        basetxt = f'{b.water_text()} water, pH {b.ph:g}, DOC {b.doc:g} mg/L, {b.temp:g} °C'
        png = os.path.join(outdir, f'validation_{pair.key}.png')
        gp = f'''set terminal pngcairo size 1100,800 font ",10"
set output '{png}'
set encoding utf8
set multiplot layout 2,2 title "{title}\\nbase: {basetxt}"
set logscale y
set ylabel 'LC50 (µg/L)'
set grid
set key top left
set logscale x
set xlabel 'DOC (mg C/L)'
plot '{tmp}/DOC.dat' w lp pt 7 lw 2 title 'DOC'
set xlabel 'hardness (mg/L CaCO3)'
plot '{tmp}/Ca.dat' w lp pt 7 lw 2 title 'Ca added', '{tmp}/Mg.dat' w lp pt 5 lw 2 title 'Mg added', \\
     '{tmp}/Ca0.dat' w lp pt 6 lw 2 dt 2 title 'Ca added, no DOC', '{tmp}/EPA.dat' w lp pt 9 lw 2 title 'EPA waters (own pH, DOC 2)'
unset logscale x
set xlabel 'pH'
plot '{tmp}/pH.dat' w lp pt 7 lw 2 title 'pH'
set xlabel 'sodium (mmol/L)'
plot '{tmp}/NaCl.dat' w lp pt 7 lw 2 title 'NaCl added', '{tmp}/Na2SO4.dat' w lp pt 5 lw 2 title 'Na2SO4 added'
unset multiplot
'''
        with open(os.path.join(tmp, 'plot.gp'), 'w') as f:
            f.write(gp)
        subprocess.run(['gnuplot', os.path.join(tmp, 'plot.gp')], check=True)
        return png
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def doc_slope(engine, pk_fulvic_cu=None):
    """Daphnia magna copper LC50 per mg/L of DOC (least squares over DOC 2 to 10 mg/L in its calibration
    water); with pk_fulvic_cu the database's fulvic Cu constant is replaced and CRITICAL recalibrated."""
    p = cal.PAIR['Cu_DM']
    path = os.path.join(cal.MODEL_DIR, p.file_name)
    db = None
    tmp = tempfile.mkdtemp(prefix='vesk_slope_')
    try:
        crit = cal.read_critical(path)
        if pk_fulvic_cu is not None:
            with open(os.path.join(cal.MODEL_DIR, cal.DATABASE), 'rb') as f:
                text = f.read().decode('cp1252')
            lines = text.split('\r\n')
            cu = [i for i, l in enumerate(lines) if l.split(', ')[:2] == ['6', 'Cu']]
            assert len(cu) == 1
            fields = lines[cu[0]].split(', ')
            fields[-1] = str(pk_fulvic_cu)
            lines[cu[0]] = ', '.join(fields)
            text = '\r\n'.join(lines)
            db = os.path.join(tmp, cal.DATABASE)
            with open(db, 'wb') as f:
                f.write(text.encode('cp1252'))
            crit, _, _ = cal.bisect_critical(p, path, p.target, engine=engine, database=db)
        docs = [2, 4, 6, 8, 10]
        obs = [p.observation(label=f'DOC{d}', doc=d) for d in docs]
        rows, _ = cal.run_engine(path, obs, critical=cal.fmt_critical(crit), engine=engine, database=db)
        ys = [r.dissolved * cal.MOLAR_MASS['Cu'] * 1e6 for r in rows]
        mx, my = sum(docs) / len(docs), sum(ys) / len(ys)
        slope = sum((x - mx) * (y - my) for x, y in zip(docs, ys)) / sum((x - mx) ** 2 for x in docs)
        return slope, crit, list(zip(docs, ys))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('pairs', nargs='*')
    ap.add_argument('--engine')
    ap.add_argument('--no-plots', action='store_true')
    ap.add_argument('--slope', action='store_true')
    ap.add_argument('--outdir', default=DOCS)
    args = ap.parse_args(argv)
    keys = args.pairs or [p.key for p in cal.PAIRS]
    failures = 0
    for k in keys:
        pair = cal.PAIR[k]
        s = run_pair(pair, args.engine)
        crit = cal.read_critical(os.path.join(cal.MODEL_DIR, pair.file_name))
        status = (f'uncalibrated, CRITICAL of {cal.PAIR[pair.fallback].key}' if pair.fallback else 'calibrated')
        print(f'\n#### {k}: {cal.METAL_NAMES[pair.metal]}, {pair.organism} ({pair.file_name}; CRITICAL {crit:g} '
              f'nmol/g wet, {status})\n')
        if not args.no_plots:
            png = plot(pair, s, args.outdir)
            print(f'![{k}]({os.path.basename(png)})\n')
        print('| Trend | Measured | Predicted | Shown |')
        print('|---|---|---|---|')
        for trend, expect, pred, ok in trend_rows(pair, s):
            if ok is False:
                failures += 1
            print(f'| {trend} | {expect} | {pred} | {"n/a" if ok is None else yes(ok)} |')
    if args.slope:
        print('\n#### Copper-DOC slope, Daphnia magna (moderately hard water, pH 7.8, 20 °C, DOC 2 to 10 mg/L)\n')
        print('| Fulvic pKMHA of Cu | CRITICAL nmol/g wet | LC50 at DOC 2, 4, 6, 8, 10 mg/L (µg/L) | '
              'Slope µg/L per mg/L DOC |')
        print('|---|---|---|---|')
        for pk in (None, 0.63):
            slope, crit, pts = doc_slope(args.engine, pk)
            label = '1.3 (shipped)' if pk is None else f'{pk} (Tipping_Hurley.dat, recalibrated CRITICAL)'
            print(f'| {label} | {crit:g} | {", ".join(f"{y:.1f}" for _, y in pts)} | {slope:.1f} |')
    print(f'\n{failures} trend(s) not shown', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
