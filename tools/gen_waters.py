#!/usr/bin/env python3
"""Generate N water samples of realistic variety in the engine's own input layout.

pH 6 to 8.8, hardness 10 to 300 mg/L as CaCO3 (ions scaled from the moderately hard
synthetic test water), DOC 0.2 to 20 mg C/L (or 0 with --doc-free), 5 to 25 degrees C.
The metal is a measured copper value, or -999 (toxicity mode) with --toxicity.
The sequence is deterministic for a given seed, so runs are comparable.
"""
import argparse
import random

# Moderately hard test water (mol/L): Ca, Mg, Na, K, SO4, Cl, CO3; hardness 84.8 mg/L.
BASE = [3.485e-4, 4.985e-4, 1.1428e-3, 5.37e-5, 8.47e-4, 5.37e-5, 1.1428e-3]
BASE_HARDNESS = (BASE[0] + BASE[1]) * 100087.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("count", type=int)
    ap.add_argument("--doc-free", action="store_true")
    ap.add_argument("--toxicity", action="store_true")
    ap.add_argument("--seed", type=int, default=20261216)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    out = [str(a.count),
           "Label, Temp, HA, pH, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S",
           ""]
    for k in range(1, a.count + 1):
        ph = rng.uniform(6.0, 8.8)
        hard = 10 ** rng.uniform(1.0, 2.4771)          # 10..300 mg/L
        doc = 0.0 if a.doc_free else 10 ** rng.uniform(-0.699, 1.301)  # 0.2..20
        temp = rng.uniform(5.0, 25.0)
        metal = -999 if a.toxicity else 10 ** rng.uniform(-8.0, -6.0)
        f = hard / BASE_HARDNESS
        ions = ", ".join(f"{c * f:.4e}" for c in BASE)
        out.append(f"W{k}, {temp:.1f}, 10, {ph:.2f}, {metal:.4g}, {doc:.3f}, {ions}, 1e-09")
    print("\r\n".join(out), end="\r\n")


if __name__ == "__main__":
    main()
