// Binding of protons and metals by dissolved organic matter (humic and fulvic acid):
// monodentate and bidentate sites with an electrostatic term and a Donnan layer,
// iterated on its own, once per speciation solve.
#pragma once

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "engine/model/model.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// Failure texts. A failure of the loops ends with the situation, " (pH 7.00, DOC 5 mg C/L).":
//   "Organic binding did not converge in 2000 iterations (pH 7.00, DOC 5 mg C/L)."
//   "Organic binding failed: a concentration or the humic charge became undefined (pH ...)."
//   "The Donnan layer of fulvic acid did not converge in 1000 passes (pH ...)."
// and a database entry the calculation cannot use names itself:
//   "Organic binding database entry 130 (AgCl) has a charge of 5; at most 4 is supported."
//   "Organic binding database entry 130 (AgCl) names ingredient 999, outside 1 to 410."
inline constexpr const char* OrganicNoConvergenceText = "Organic binding did not converge in ";
inline constexpr const char* OrganicIterationsText = " iterations";
inline constexpr const char* OrganicUndefinedText =
    "Organic binding failed: a concentration or the humic charge became undefined";
inline constexpr const char* DonnanLayerText = "The Donnan layer of ";
inline constexpr const char* DonnanNoConvergenceText = " did not converge in ";
inline constexpr const char* DonnanPassesText = " passes";
inline constexpr const char* HumicAcidText = "humic acid";
inline constexpr const char* FulvicAcidText = "fulvic acid";
inline constexpr const char* EntryText = "Organic binding database entry ";
inline constexpr const char* EntryChargeText = " has a charge of ";
inline constexpr const char* EntryChargeLimitText = "; at most 4 is supported.";
inline constexpr const char* EntryIngredientText = " names ingredient ";
inline constexpr const char* EntryIngredientRangeText = ", outside 1 to 410.";

// A database complex: log a = LogKT + sum of Coef[n] x log10 a(Ingredient[n]).
struct OrganicComplex {
  int Entry = 0;
  int NTerms = 2;  // the third ingredient counts only with a positive coefficient
  std::array<int, 3> Ingredient{};
  std::array<double, 3> Coef{};
  double LogKT = 0.0;  // log K at the evaluation's temperature
};

// One term of a basic ion's computed total: Coef x the amount of Entry.
struct OrganicTotalTerm {
  int Entry = 0;
  double Coef = 0.0;
};

// The entries of one model's database that can take part, with the sums that run over
// them, built once per model. An entry is "live" when its activity can ever be nonzero:
// hydrogen, hydroxide, the ions the model transfers, and the complexes formed from live
// ions. Every other entry keeps zero activity, concentration and binding, so leaving it
// out changes no sum. An OrganicState serves one loaded model: the index is built on the
// first evaluation and kept while the same model object is passed.
struct OrganicIndex {
  const ChemicalModel* Model = nullptr;   // the model the index was built for
  std::vector<int> Charge;                // per entry 0..MaxEntries
  std::vector<int> Live;                  // ascending
  std::vector<int> Binding;               // live entries that bind to the sites
  std::vector<int> BindingCharges;        // their distinct charges
  std::vector<int> PositiveIons;          // recorded basic ions 2..50
  std::vector<int> NegativeIons;          // recorded basic ions 52..100
  std::vector<OrganicComplex> Complexes;  // ascending entry number
  std::vector<int> LogIons;               // basic-ion ingredients of the complexes
  // Computed totals: TotalIons[n] sums Terms[TermStart[n] .. TermStart[n+1]).
  std::vector<int> TotalIons;
  std::vector<int> TermStart;
  std::vector<OrganicTotalTerm> Terms;
  std::vector<std::pair<int, int>> Transfers;  // (component, entry)
  std::vector<std::pair<int, int>> Outputs;    // (entry, model species)
  int MaxLiveCharge = 0;                       // largest |charge| among the live entries
  std::array<bool, 9> ChargeLive{};     // per charge z = -4..4 at [z + 4]: a live entry has it
  std::array<double, 3> RadiusCubed{};  // per humic type: molecular radius^3, m^3
  // Scratch per entry, sized once.
  std::vector<double> LogActivity;
  std::vector<double> Amount;
  // Scratch per binding entry (parallel to Binding), sized once: the site weights of
  // one site, and per humic type evaluation the binder's charge, activity, electrostatic
  // factors, binding constants and bound amount per gram, kept side by side.
  std::vector<double> SiteWeight;
  std::vector<double> BinderCharge;
  std::vector<double> BinderActivity;
  std::vector<double> BinderBiFactor;
  std::vector<double> BinderMonoFactor;
  std::vector<double> BinderBound;
  std::vector<const double*> BinderK;
};

// Working tables of the organic calculation. They persist over the run: each
// evaluation starts from the previous one's concentrations and activities.
struct OrganicState {
  std::vector<double> EntryActivity = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryConc = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryTotal = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryCalcTotal = std::vector<double>(MaxEntries + 1);
  std::array<double, 5> GammaByCharge{};
  // [i][e], e = 1 humic, 2 fulvic
  std::vector<std::array<double, 3>> Bound = std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::vector<std::array<double, 3>> BoundPerGram =
      std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::vector<std::array<double, 3>> DonnanConc =
      std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::array<double, 3> OMMass{}, HumicCharge{}, HumicChargeCalc{}, ChargeError{}, DonnanFactor{},
      DonnanVolume{}, DonnanFraction{};
  double BulkFraction = 1.0;
  double OrgIonicStrength = 0.0;
  double T = 298.0;
  double OrgTolerance = 1e-4;
  double LogKw = -14.0;  // log10 of the water product at T
  // 10^LogKw, worked out again only when LogKw changes (once per evaluation).
  double WaterProduct = 0.0;
  double WaterProductLogKw = std::numeric_limits<double>::quiet_NaN();
  int Iterations = 0;    // iterations of the last evaluation
  int DonnanPasses = 0;  // Donnan passes of the last evaluation, both types together

  // Bounds on the two loops. Sound waters need a few dozen iterations and passes.
  int MaxIterations = 20000;
  int MaxDonnanPasses = 1000;

  OrganicIndex Index;
};

// Back to the working values of a fresh state, keeping the index built for the model and
// the loop bounds: the next evaluation starts as the first of a run does.
void ResetOrganicWorkingTables(OrganicState& org);

// Builds org.Index for the model unless it was built for this model already.
// Fails when an entry the model uses has a charge beyond 4 or names an ingredient
// outside 1..MaxEntries.
SolveResult PrepareOrganicIndex(const ChemicalModel& model, OrganicState& org);

// The start of an evaluation: start values, the transfer of activities and totals from
// the model, the organic matter masses, the ionic strength of the previous evaluation and
// the carbonate seed. Also hands ObservationTemp to the activity corrections. The index
// must be prepared.
void StartOrganicEvaluation(const ChemicalModel& model, SolverState& state, OrganicState& org);

// One pass over the chemistry at the current activities and humic charges: hydroxide,
// activity coefficients, complexes, site binding, Donnan layer and computed totals.
// Fails only when the Donnan accumulation does not converge within its limit.
SolveResult ComputeOrganicState(const ChemicalModel& model, OrganicState& org);

// Computes the organic binding for the current observation and copies the results into
// SpeciesConc (species mapped by ModelSpecies) and OrganicBound. Fails when one of its
// loops does not converge within its limit.
// All of component comp bound to organic matter, whatever the complex: every species'
// organically bound concentration times its mass-balance coefficient of comp, summed in
// single precision. 0 for a component number outside the model.
float TotalOrganicallyBound(const ChemicalModel& model, const SolverState& state, int comp);

SolveResult EvaluateOrganicBinding(const ChemicalModel& model, SolverState& state,
                                   OrganicState& org);

}  // namespace vesk
