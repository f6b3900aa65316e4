#include "engine/solver/organic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/solver/activity.h"

namespace vesk {

namespace {

constexpr int FirstPositiveIon = 2, LastPositiveIon = 50;
constexpr int FirstNegativeIon = 52, LastNegativeIon = 100;
constexpr int MaxCharge = 4;
constexpr int ChargeSlots = 2 * MaxCharge + 1;

// Reciprocal of the reference temperature 298.15 K as the temperature terms use it (1/K).
constexpr double InverseRefTemp = 0.003354;

// The Donnan layer: a shell one Debye length thick around each humic molecule. The Debye
// length is 0.304 nm / sqrt(I) in water (I in mol/L); the shell's volume is 4/3 pi
// ((r + Debye length)^3 - r^3) per molecule, taken per gram through Avogadro's number and
// the molecular weight, and per litre of water.
constexpr double DebyeLengthAtUnitStrength = 3.04e-10;  // m (mol/L)^0.5
constexpr double SphereVolumeFactor = 4.19;             // 4/3 pi
constexpr double Avogadro = 6.0e23;                     // 1/mol
constexpr double LitresPerCubicMetre = 1000.0;

// Ionic strengths of the organic calculation (mol/L): at most this, and the start when
// the given totals carry no ions.
constexpr double MaxOrganicIonicStrength = 100.0;
constexpr double StartIonicStrength = 0.1;
// Starting values of an evaluation: the humic charge (eq/g), the Donnan enrichment
// factor, and the free carbonate activity as a fraction of its total.
constexpr double StartHumicCharge = -1.0e-4;
constexpr double StartDonnanFactor = 10.0;
constexpr double StartCarbonateFraction = 1.0e-6;
// Convergence of the evaluation: the squared relative error of every ion's total (and
// the humic charge error) after the first pass, and at the end.
constexpr double FirstPassTolerance = 1.0e-4;
constexpr double FinalTolerance = 1.0e-8;
// The humic charge moves a fifth of the way to the computed charge per pass.
constexpr double HumicChargeRelaxation = 5.0;

// Log10 where an activity of exactly 0 counts as 1.
double Log10OrZero(double activity) { return activity == 0.0 ? 0.0 : std::log10(activity); }

std::string FormatNumber(double value, std::chars_format format, int precision) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, format, precision);
  return std::string(buf, res.ptr);
}

// " (pH 7.00, DOC 5 mg C/L)." closing the failure messages of the loops.
std::string Situation(const OrganicState& org) {
  const double aH = org.EntryActivity[HydrogenEntry];
  const double pH = aH > 0.0 ? -std::log10(aH) : 0.0;
  const double doc = (org.OMMass[1] + org.OMMass[2]) / OrganicMatterPerMgC;  // mg C/L
  return " (pH " + FormatNumber(pH, std::chars_format::fixed, 2) + ", DOC " +
         FormatNumber(doc, std::chars_format::general, 4) + " mg C/L).";
}

std::string EntryLabel(const DatabaseEntry& entry, int i) {
  return std::string(EntryText) + std::to_string(i) + " (" + entry.EntryName + ")";
}

// 0.5 x sum of z^2 c over the entries with a positive concentration, at most 100.
double IonicStrength(const OrganicState& org) {
  double sum = 0.0;
  for (int i : org.Index.Live) {
    const double c = org.EntryConc[i];
    const int z = org.Index.Charge[i];
    if (c > 0.0) sum += static_cast<double>(z * z) * c;
  }
  return std::min(0.5 * sum, MaxOrganicIonicStrength);
}

// Site occupation of one monodentate site or bidentate pair: the competing binders'
// weights t_i against the free site's 1. Adds the bound amounts to bound and returns
// sum f_i z_i and the occupied fraction F.
inline void OccupySite(size_t nb, const double* weight, const double* charge, double* bound,
                       double density, double weightSum, double& chargeSum, double& occupied) {
  chargeSum = 0.0;
  occupied = 0.0;
  const double s = 1.0 + weightSum;
  for (size_t n = 0; n < nb; ++n) {
    const double f = weight[n] / s;
    bound[n] += density * f;
    chargeSum += f * charge[n];
    occupied += f;
  }
}

// Proton and metal binding of humic type e by the eight monodentate sites and twelve
// bidentate pairs of Model V. The electrostatic factor exp(2 w Z (n - z)) weighs a
// binder of charge z that displaces n protons, with w = P log10(I) and Z the humic charge.
// logI is log10 of the organic ionic strength.
void BindToSites(const ChemicalModel& model, OrganicState& org, int e, double logI) {
  const OrganicDatabase& db = model.Organic;
  OrganicIndex& ix = org.Index;
  const double aH = org.EntryActivity[HydrogenEntry];
  const double w = logI * static_cast<double>(db.Humic[e].ElectroP);
  const double Z = org.HumicCharge[e];

  std::array<double, 9> p{};
  const double protonFactor = std::exp(2 * w * Z);
  for (int k = 1; k <= 8; ++k) p[k] = 1.0 / (protonFactor * db.ProtonK[e][k] / aH + 1.0);

  std::array<double, ChargeSlots> monoFactor{}, biFactor{};
  for (int z : ix.BindingCharges) {
    monoFactor[z + MaxCharge] = std::exp(2 * w * Z * (1 - z));
    biFactor[z + MaxCharge] = std::exp(2 * w * Z * (2 - z));
  }

  // The binders' values side by side for the twenty sites below.
  const size_t nb = ix.Binding.size();
  double* act = ix.BinderActivity.data();
  double* bi = ix.BinderBiFactor.data();
  double* mono = ix.BinderMonoFactor.data();
  double* weight = ix.SiteWeight.data();
  double* bound = ix.BinderBound.data();
  const double* charge = ix.BinderCharge.data();
  const double** K = ix.BinderK.data();
  for (size_t n = 0; n < nb; ++n) {
    const int i = ix.Binding[n];
    act[n] = org.EntryActivity[i];
    bi[n] = biFactor[ix.Charge[i] + MaxCharge];
    mono[n] = monoFactor[ix.Charge[i] + MaxCharge];
    K[n] = db.MetalK[i][e].data();
    bound[n] = 0.0;
  }
  double humicCharge = 0.0;
  double chargeSum = 0.0, occupied = 0.0;

  const double aH2 = aH * aH;
  for (int j = 0; j < 12; ++j) {
    const int k1 = BidentatePairs[j][0], k2 = BidentatePairs[j][1];
    const double pp = p[k1] * p[k2];
    double weightSum = 0.0;
    for (size_t n = 0; n < nb; ++n) {
      const double t = pp * K[n][k1] * K[n][k2] * act[n] * bi[n] / aH2;
      weight[n] = t;
      weightSum += t;
    }
    const double density = db.BiDensity[e][j + 1];
    OccupySite(nb, weight, charge, bound, density, weightSum, chargeSum, occupied);
    // A pair free of metal holds two, one or no protons.
    const double protons = 2 * p[k1] * p[k2] + p[k1] * (1 - p[k2]) + p[k2] * (1 - p[k1]);
    humicCharge += density * (chargeSum + (1 - occupied) * protons - 2);
  }

  for (int k = 1; k <= 8; ++k) {
    double weightSum = 0.0;
    for (size_t n = 0; n < nb; ++n) {
      const double t = p[k] * act[n] * K[n][k] * mono[n] / aH;
      weight[n] = t;
      weightSum += t;
    }
    const double density = db.MonoDensity[e][k];
    OccupySite(nb, weight, charge, bound, density, weightSum, chargeSum, occupied);
    humicCharge += density * (chargeSum + p[k] * (1 - occupied) - 1);
  }

  org.HumicChargeCalc[e] = humicCharge;
  const double err = (Z - humicCharge) * 2 / (Z + humicCharge);
  org.ChargeError[e] = err * err;
  for (size_t n = 0; n < nb; ++n) {
    const int i = ix.Binding[n];
    org.BoundPerGram[i][e] = bound[n];
    org.Bound[i][e] = org.OMMass[e] * org.BoundPerGram[i][e];
  }
}

// Volume of the Donnan layer of humic type e, L per L: a shell one Debye length thick
// around each molecule, shrunk as the humic charge vanishes.
// sqrtI is the square root of the organic ionic strength.
void ComputeDonnanVolume(const ChemicalModel& model, OrganicState& org, int e, double sqrtI) {
  const HumicParams& hp = model.Organic.Humic[e];
  const double r = hp.Radius;
  const double debye = DebyeLengthAtUnitStrength / sqrtI;
  const double perGram = (std::pow(r + debye, 3) - org.Index.RadiusCubed[e]) * SphereVolumeFactor *
                         Avogadro * (LitresPerCubicMetre / static_cast<double>(hp.MolWeight));
  const double volume = org.OMMass[e] * perGram;
  const double c =
      std::abs(org.HumicCharge[e]) * static_cast<double>(model.Organic.DonnanChargeConst);
  org.DonnanVolume[e] = c * volume / (c + 1);
}

// R^m for a charge magnitude m = 0..4; the two common cases by multiplication.
double ChargePower(double R, int m) {
  switch (m) {
    case 0: return 1.0;
    case 1: return R;
    case 2: return R * R;
    default: return std::pow(R, m);
  }
}

// Counterions in the Donnan layer of humic type e balance the humic charge: every ion of
// the balancing sign is enriched by R^|z| over the bulk, the others are excluded, and R
// is refined until the layer's charge matches. The entries' concentrations enter only
// as sums per charge (concByCharge, the same for both humic types), so a pass costs the
// same however many entries there are. Returns the enrichment per charge.
SolveResult AccumulateDonnan(OrganicState& org, int e,
                             const std::array<double, ChargeSlots>& concByCharge,
                             std::array<double, ChargeSlots>& enrichment, int maxPasses,
                             int& passes) {
  const double q = -(org.OMMass[e] * org.HumicCharge[e]) / org.DonnanFraction[e];

  // Balancing ions: cations (z > 0) when q >= 0, anions (z < 0) otherwise.
  const int sign = q >= 0 ? 1 : -1;
  double R = org.DonnanFactor[e];
  for (int pass = 1;; ++pass) {
    if (pass > maxPasses) {
      return SolveResult::Fail(std::string(DonnanLayerText) +
                               (e == 1 ? HumicAcidText : FulvicAcidText) + DonnanNoConvergenceText +
                               std::to_string(maxPasses) + DonnanPassesText + Situation(org));
    }
    ++passes;
    double S = 0.0;
    for (int m = 1; m <= MaxCharge; ++m) {
      const int z = sign * m;
      const double c = concByCharge[z + MaxCharge];
      if (c == 0.0) continue;
      S += z * ChargePower(R, m) * c;
    }
    const double err = (q - S) * 2 / (q + S);
    if (std::isnan(err))
      return SolveResult::Fail(std::string(OrganicUndefinedText) + Situation(org));
    if (err * err < org.OrgTolerance) break;
    R = (R + q * R / S) / 2;
  }
  org.DonnanFactor[e] = R;

  // Only the charges that occur are read.
  for (int z = -MaxCharge; z <= MaxCharge; ++z)
    if (org.Index.ChargeLive[z + MaxCharge])
      enrichment[z + MaxCharge] =
          (z == 0 || (z > 0) == (sign > 0)) ? ChargePower(R, sign * z) : 0.0;
  return SolveResult::Ok();
}

}  // namespace

namespace {

using DatabaseEntries = std::vector<DatabaseEntry>;

// Entries that take part in the calculation (live): hydrogen, hydroxide, the ion of
// every component that names a database entry (its activity and total transferred in,
// its concentration out), and every complex whose ingredients are live. A complex may
// be an ingredient, so the marking repeats until no further complex turns live. Also
// each recorded entry's charge. Fails on an ingredient number outside the database.
SolveResult MarkLiveEntries(const ChemicalModel& model, OrganicIndex& ix, std::vector<char>& live) {
  const DatabaseEntries& entries = model.Organic.Entries;
  ix.Charge.assign(MaxEntries + 1, 0);
  for (int i = 1; i <= MaxEntries; ++i)
    if (entries[i].Recorded) ix.Charge[i] = entries[i].EntryCharge;

  live[HydrogenEntry] = live[HydroxideEntry] = 1;
  const int nComp = std::min<int>(model.NComp, static_cast<int>(model.EntryOfComp.size()) - 1);
  for (int j = 2; j <= nComp; ++j) {
    const int i = model.EntryOfComp[j];
    if (i < 1 || i > MaxEntries) continue;
    ix.Transfers.emplace_back(j, i);
    live[i] = 1;
  }

  for (int i = FirstComplexEntry; i <= MaxEntries; ++i) {
    const DatabaseEntry& d = entries[i];
    if (d.IngredientCoef[1] == 0) continue;
    for (int n = 1; n <= 3; ++n)
      if (d.Ingredient[n] < 0 || d.Ingredient[n] > MaxEntries)
        return SolveResult::Fail(EntryLabel(d, i) + EntryIngredientText +
                                 std::to_string(d.Ingredient[n]) + EntryIngredientRangeText);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = FirstComplexEntry; i <= MaxEntries; ++i) {
      const DatabaseEntry& d = entries[i];
      if (live[i] || d.IngredientCoef[1] == 0) continue;
      bool formed = true;
      for (int n = 1; n <= 3; ++n)
        if (d.IngredientCoef[n] >= 1 && d.Ingredient[n] != 0 && !live[d.Ingredient[n]])
          formed = false;
      if (formed) live[i] = changed = true;
    }
  }

  return SolveResult::Ok();
}

// Each live complex's formation from its ingredients, and the basic ions whose log
// activities those formations use.
void IndexComplexes(const DatabaseEntries& entries, const std::vector<char>& live,
                    OrganicIndex& ix) {
  std::vector<char> logIon(MaxEntries + 1, 0);
  for (int i = FirstComplexEntry; i <= MaxEntries; ++i) {
    const DatabaseEntry& d = entries[i];
    if (!live[i]) continue;
    OrganicComplex c;
    c.Entry = i;
    c.NTerms = d.IngredientCoef[3] > 0 ? 3 : 2;
    for (int n = 0; n < 3; ++n) {
      c.Ingredient[n] = d.Ingredient[n + 1];
      c.Coef[n] = d.IngredientCoef[n + 1];
      if (n < c.NTerms && c.Ingredient[n] != 0 && c.Ingredient[n] < FirstComplexEntry)
        logIon[c.Ingredient[n]] = 1;
    }
    ix.Complexes.push_back(c);
  }
  for (int i = 1; i < FirstComplexEntry; ++i)
    if (logIon[i]) ix.LogIons.push_back(i);
}

// The live entries (their charges within MaxCharge), the ones binding to the humic
// sites and the charges among those.
SolveResult IndexLiveEntries(const DatabaseEntries& entries, const std::vector<char>& live,
                             OrganicIndex& ix) {
  for (int i = 1; i <= MaxEntries; ++i) {
    if (!live[i]) continue;
    if (std::abs(ix.Charge[i]) > MaxCharge)
      return SolveResult::Fail(EntryLabel(entries[i], i) + EntryChargeText +
                               std::to_string(ix.Charge[i]) + EntryChargeLimitText);
    ix.Live.push_back(i);
    if (!entries[i].Binds) continue;
    ix.Binding.push_back(i);
    if (std::find(ix.BindingCharges.begin(), ix.BindingCharges.end(), ix.Charge[i]) ==
        ix.BindingCharges.end())
      ix.BindingCharges.push_back(ix.Charge[i]);
  }

  return SolveResult::Ok();
}

// Per basic ion with a total of its own (cations 2..50, anions 52..100): the live
// entries that hold it and how many times, the terms of its computed total.
void IndexIonTotals(const DatabaseEntries& entries, const std::vector<char>& live,
                    OrganicIndex& ix) {
  for (int c = FirstPositiveIon; c <= LastNegativeIon; ++c) {
    if (c > LastPositiveIon && c < FirstNegativeIon) continue;
    if (!entries[c].Recorded && !live[c]) continue;
    (c <= LastPositiveIon ? ix.PositiveIons : ix.NegativeIons).push_back(c);
    ix.TotalIons.push_back(c);
    ix.TermStart.push_back(static_cast<int>(ix.Terms.size()));
    for (int d : ix.Live)
      for (int n = 1; n <= 3; ++n)
        if (entries[d].Ingredient[n] == c && entries[d].IngredientCoef[n] != 0)
          ix.Terms.push_back({d, static_cast<double>(entries[d].IngredientCoef[n])});
  }
  ix.TermStart.push_back(static_cast<int>(ix.Terms.size()));
}

// The species each entry's concentration goes back to, the charge table, the humic
// radii and the working tables sized for the binders.
void SizeWorkingTables(const ChemicalModel& model, OrganicIndex& ix) {
  const DatabaseEntries& entries = model.Organic.Entries;
  for (int i = 1; i <= MaxEntries; ++i) {
    const int s = entries[i].ModelSpecies;
    if (entries[i].Recorded && s >= 1 && s <= model.NSpecies) ix.Outputs.emplace_back(i, s);
  }

  for (int i : ix.Live) {
    ix.MaxLiveCharge = std::max(ix.MaxLiveCharge, std::abs(ix.Charge[i]));
    ix.ChargeLive[ix.Charge[i] + MaxCharge] = true;
  }
  for (int e = 1; e <= 2; ++e)
    ix.RadiusCubed[e] = std::pow(static_cast<double>(model.Organic.Humic[e].Radius), 3);

  ix.LogActivity.assign(MaxEntries + 1, 0.0);
  ix.Amount.assign(MaxEntries + 1, 0.0);
  const size_t nb = ix.Binding.size();
  ix.SiteWeight.assign(nb, 0.0);
  ix.BinderCharge.resize(nb);
  for (size_t n = 0; n < nb; ++n) ix.BinderCharge[n] = ix.Charge[ix.Binding[n]];
  ix.BinderActivity.assign(nb, 0.0);
  ix.BinderBiFactor.assign(nb, 0.0);
  ix.BinderMonoFactor.assign(nb, 0.0);
  ix.BinderBound.assign(nb, 0.0);
  ix.BinderK.assign(nb, nullptr);
}

}  // namespace

SolveResult PrepareOrganicIndex(const ChemicalModel& model, OrganicState& org) {
  OrganicIndex& ix = org.Index;
  if (ix.Model == &model) return SolveResult::Ok();
  ix = OrganicIndex{};
  const DatabaseEntries& entries = model.Organic.Entries;
  std::vector<char> live(MaxEntries + 1, 0);
  if (SolveResult r = MarkLiveEntries(model, ix, live); r.failed) return r;
  IndexComplexes(entries, live, ix);
  if (SolveResult r = IndexLiveEntries(entries, live, ix); r.failed) return r;
  IndexIonTotals(entries, live, ix);
  SizeWorkingTables(model, ix);
  ix.Model = &model;
  return SolveResult::Ok();
}

void StartOrganicEvaluation(const ChemicalModel& model, SolverState& state, OrganicState& org) {
  OrganicIndex& ix = org.Index;
  state.DebyeHuckelTemp = state.ObservationTemp;

  for (int e = 1; e <= 2; ++e) {
    org.HumicCharge[e] = StartHumicCharge;
    org.DonnanFactor[e] = StartDonnanFactor;
  }
  org.EntryActivity[HydrogenEntry] = state.SpeciesConc[1];
  org.T = state.ObservationTemp;

  for (const auto& [j, i] : ix.Transfers) {
    org.EntryActivity[i] = state.Gamma[j] * state.SpeciesConc[j];
    org.EntryTotal[i] = state.CompTotal[j] / state.Quantity[j];
  }

  const double doc = model.DOCComp > 0 ? state.CompTotal[model.DOCComp] : 0.0;
  const float h = state.HAFraction;
  org.OMMass[1] = doc * h;
  org.OMMass[2] = doc * (1.0f - h);

  // A humic type without organic matter binds nothing and has no Donnan layer; clear
  // what an earlier observation left, which would otherwise still count in the totals.
  for (int e = 1; e <= 2; ++e) {
    if (org.OMMass[e] > 0) continue;
    for (int i : ix.Live) org.DonnanConc[i][e] = 0.0;
    if (org.OMMass[e] != 0) continue;
    for (int i : ix.Live) org.Bound[i][e] = org.BoundPerGram[i][e] = 0.0;
    org.DonnanVolume[e] = org.DonnanFraction[e] = 0.0;
    org.HumicChargeCalc[e] = org.ChargeError[e] = 0.0;
  }

  const double strength = IonicStrength(org);
  org.OrgIonicStrength = strength == 0.0 ? StartIonicStrength : strength;

  org.EntryActivity[CarbonateEntry] = org.EntryTotal[CarbonateEntry] * StartCarbonateFraction;

  const double tempTerm = InverseRefTemp - 1 / org.T;
  org.LogKw = tempTerm * 2935 - 14;
  for (OrganicComplex& c : ix.Complexes) {
    const DatabaseEntry& d = model.Organic.Entries[c.Entry];
    c.LogKT =
        static_cast<double>(d.EntryLogK) + static_cast<double>(d.EntryEnthalpy) * 220 * tempTerm;
  }
}

SolveResult ComputeOrganicState(const ChemicalModel& model, OrganicState& org) {
  OrganicIndex& ix = org.Index;
  const double aH = org.EntryActivity[HydrogenEntry];
  if (!(org.LogKw == org.WaterProductLogKw)) {
    org.WaterProduct = std::pow(10.0, org.LogKw);
    org.WaterProductLogKw = org.LogKw;
  }
  org.EntryActivity[HydroxideEntry] = org.WaterProduct / aH;

  // The activity coefficient of each charge that occurs (extended Debye-Huckel).
  const double sqrtI = std::sqrt(org.OrgIonicStrength);
  org.GammaByCharge[0] = 1;
  for (int n = 1; n <= ix.MaxLiveCharge; ++n)
    org.GammaByCharge[n] = DebyeHuckelGamma(n, org.OrgIonicStrength, org.T);

  for (int i : ix.LogIons) ix.LogActivity[i] = Log10OrZero(org.EntryActivity[i]);
  for (const OrganicComplex& c : ix.Complexes) {
    bool formed = true;
    double logA = c.LogKT;
    for (int n = 0; n < c.NTerms; ++n) {
      const int ing = c.Ingredient[n];
      if (ing == 0) continue;
      const double a = org.EntryActivity[ing];
      if (a == 0.0 && c.Coef[n] >= 1) formed = false;
      logA += c.Coef[n] * (ing < FirstComplexEntry ? ix.LogActivity[ing] : Log10OrZero(a));
    }
    // An ingredient that is absent forms no complex (not even the last observation's).
    org.EntryActivity[c.Entry] = formed ? std::pow(10.0, logA) : 0.0;
  }

  const std::array<bool, 3> donnan{false, org.OMMass[1] > 0, org.OMMass[2] > 0};
  std::array<double, ChargeSlots> concByCharge{};
  if (donnan[1] || donnan[2]) {
    for (int i : ix.Live) {
      org.EntryConc[i] = org.EntryActivity[i] / org.GammaByCharge[std::abs(ix.Charge[i])];
      concByCharge[ix.Charge[i] + MaxCharge] += org.EntryConc[i];
    }
  } else {
    for (int i : ix.Live)
      org.EntryConc[i] = org.EntryActivity[i] / org.GammaByCharge[std::abs(ix.Charge[i])];
  }

  if (org.OMMass[1] != 0 || org.OMMass[2] != 0) {
    const double logI = std::log10(org.OrgIonicStrength);
    for (int e = 1; e <= 2; ++e)
      if (org.OMMass[e] != 0) {
        BindToSites(model, org, e, logI);
        ComputeDonnanVolume(model, org, e, sqrtI);
      }
  }
  const double vSum = org.DonnanVolume[1] + org.DonnanVolume[2];
  for (int e = 1; e <= 2; ++e)
    org.DonnanFraction[e] =
        org.DonnanVolume[e] / (vSum / static_cast<double>(model.Organic.DonnanMaxFraction) + 1);
  org.BulkFraction = 1 - org.DonnanFraction[1] - org.DonnanFraction[2];

  std::array<std::array<double, ChargeSlots>, 3> enrichment{};
  for (int e = 1; e <= 2; ++e)
    if (donnan[e]) {
      SolveResult r = AccumulateDonnan(org, e, concByCharge, enrichment[e], org.MaxDonnanPasses,
                                       org.DonnanPasses);
      if (r.failed) return r;
    }

  // Each entry's amount in the bulk, on the sites and in the Donnan layers, per L. A humic
  // type without a Donnan layer keeps the zero concentrations set at the evaluation's start.
  for (int d : ix.Live) {
    const double conc = org.EntryConc[d];
    std::array<double, 3>& layer = org.DonnanConc[d];
    if (donnan[1]) layer[1] = enrichment[1][ix.Charge[d] + MaxCharge] * conc;
    if (donnan[2]) layer[2] = enrichment[2][ix.Charge[d] + MaxCharge] * conc;
    ix.Amount[d] = conc * org.BulkFraction + org.Bound[d][1] + org.Bound[d][2] +
                   layer[1] * org.DonnanFraction[1] + layer[2] * org.DonnanFraction[2];
  }
  for (size_t n = 0; n < ix.TotalIons.size(); ++n) {
    const int c = ix.TotalIons[n];
    double total = 0.0;
    if (org.EntryActivity[c] != 0.0)
      for (int t = ix.TermStart[n]; t < ix.TermStart[n + 1]; ++t)
        total += ix.Terms[t].Coef * ix.Amount[ix.Terms[t].Entry];
    org.EntryCalcTotal[c] = total;
  }
  return SolveResult::Ok();
}

void ResetOrganicWorkingTables(OrganicState& org) {
  OrganicState fresh;
  fresh.Index = std::move(org.Index);
  fresh.MaxIterations = org.MaxIterations;
  fresh.MaxDonnanPasses = org.MaxDonnanPasses;
  org = std::move(fresh);
}

SolveResult EvaluateOrganicBinding(const ChemicalModel& model, SolverState& state,
                                   OrganicState& org) {
  SolveResult r = PrepareOrganicIndex(model, org);
  if (r.failed) return r;
  const OrganicIndex& ix = org.Index;

  StartOrganicEvaluation(model, state, org);
  org.Iterations = 0;
  org.DonnanPasses = 0;
  org.OrgTolerance = FirstPassTolerance;
  r = ComputeOrganicState(model, org);
  if (r.failed) return r;

  org.OrgTolerance = FinalTolerance;
  const bool organicMatter = org.OMMass[1] + org.OMMass[2] != 0;
  for (;;) {
    if (org.Iterations >= org.MaxIterations)
      return SolveResult::Fail(std::string(OrganicNoConvergenceText) +
                               std::to_string(org.MaxIterations) + OrganicIterationsText +
                               Situation(org));
    ++org.Iterations;
    org.OrgIonicStrength = IonicStrength(org);

    // Free activities follow the ratio of given to computed total: damped by the square
    // root for the cations, whose totals include the strongly bound metals.
    for (int i : ix.PositiveIons)
      if (org.EntryTotal[i] != 0)
        org.EntryActivity[i] *= std::sqrt(org.EntryTotal[i] / org.EntryCalcTotal[i]);
    for (int i : ix.NegativeIons)
      if (org.EntryTotal[i] != 0) org.EntryActivity[i] *= org.EntryTotal[i] / org.EntryCalcTotal[i];
    for (int e = 1; e <= 2; ++e)
      if (org.OMMass[e] > 0)
        org.HumicCharge[e] += (org.HumicChargeCalc[e] - org.HumicCharge[e]) / HumicChargeRelaxation;

    r = ComputeOrganicState(model, org);
    if (r.failed) return r;

    bool converged = true, undefined = false;
    auto check = [&](double err) {
      if (std::isnan(err)) undefined = true;
      if (!(err <= org.OrgTolerance)) converged = false;
    };
    for (const std::vector<int>* ions : {&ix.PositiveIons, &ix.NegativeIons})
      for (int i : *ions) {
        const double total = org.EntryTotal[i];
        if (total == 0) continue;
        const double calc = org.EntryCalcTotal[i];
        const double rel = (total - calc) * 2 / (calc + total);
        check(rel * rel);
      }
    if (organicMatter) {
      check(org.ChargeError[1]);
      check(org.ChargeError[2]);
    }
    if (undefined) return SolveResult::Fail(std::string(OrganicUndefinedText) + Situation(org));
    if (converged) break;
  }

  for (const auto& [i, s] : ix.Outputs) {
    state.SpeciesConc[s] = org.EntryConc[i];
    state.OrganicBound[s] = org.DonnanConc[i][1] * org.DonnanFraction[1] +
                            org.DonnanConc[i][2] * org.DonnanFraction[2] + org.Bound[i][1] +
                            org.Bound[i][2];
  }
  return SolveResult::Ok();
}

float TotalOrganicallyBound(const ChemicalModel& model, const SolverState& state, int comp) {
  float bound = 0.0f;
  if (comp < 1 || comp > model.NComp) return bound;
  const std::vector<double>& organic = state.OrganicBound;
  for (int s = 1; s <= model.NSpecies; ++s) {
    const double concentration = static_cast<size_t>(s) < organic.size() ? organic[s] : 0.0;
    bound =
        static_cast<float>(bound + static_cast<double>(model.BalanceCoef(s, comp)) * concentration);
  }
  return bound;
}

}  // namespace vesk
