// Per-observation values of the speciation solver and the state that carries over
// from one solve to the next for a whole run (adaptive damping, organic working tables).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/model.h"
#include "engine/solver/linear.h"

namespace vesk {

// Adaptive damping of the Newton update. Starts at zero and is never reset within a run.
struct DampingState {
  bool DampActive = false;
  float DampFactor = 0.0f;
  float PrevError = 0.0f;
  int GoodSteps = 0;
  int FlatSteps = 0;
  int BadSteps = 0;
  int BadCycles = 0;
  int RaiseAfter = 0;
  std::vector<double> SavedConc;  // per component, plus entry 0 (lowest MaxError seen)
  bool Retry = false;
};

// Values of the current observation that the solver reads and writes.
struct SolverState {
  std::vector<double> CompTotal;  // per component 1..NComp
  // per species 1..NSpecies. The solve also leaves its figures of the solution here,
  // where the result files take them: the Newton pass count at [0] and, after the
  // species, the charge sum, the ionic strength and the positive and negative charge
  // sums. Read them through the accessors below.
  std::vector<double> SpeciesConc;
  std::vector<double> Gamma;  // per species
  // per species: water volume (L) or gill mass (kg wet); all 1 from InitSolverState, and
  // nothing changes them.
  std::vector<float> Quantity;
  std::vector<double> OrganicBound;  // per species
  std::vector<double> Precipitated;  // per phase
  float ObservationTemp = 298.0f;    // K
  float HAFraction = 0.0f;           // humic fraction of the organic matter
  // Temperature used by the Debye-Huckel coefficients; set by the organic calculation.
  float DebyeHuckelTemp = 298.0f;

  float MaxError = 0.0f;
  int WorstComp = 0;

  DampingState Damping;

  // The phase assemblage the solves work with: the model's Start from InitSolverState,
  // then whatever the phase checks leave for the next observation.
  PhaseAssemblage Assemblage;

  // Newton workspace, sized once per model.
  std::vector<double> Residual;  // positions 1..NBalance
  std::vector<double> Step;
  Table2<double> Jacobian;
  LinearWorkspace Linear;
  std::vector<double> JacobianRow;   // per position: one row's sums before the division
  std::vector<double> ListTotal;     // per linked list, rebuilt by the activity corrections
  std::vector<double> CompActivity;  // per component: Gamma x SpeciesConc of the iterate
  // Rebuilt with every phase assemblage: position of each component in CompOrder, and
  // the aqueous charged species that count in the charge sums and the ionic strength.
  std::vector<int> PositionOfComp;
  std::vector<int> ChargedSpecies;
  bool OrganicDone = false;  // the organic binding calculation has run in this solve
  // Count the species of the Donnan activity method (organic site components and the
  // metal-site species on them) in the solution's charge sums and ionic strength. Off,
  // as every run has it: their fixed site totals are no real solution and would inflate
  // the ionic strength. On, the site species count like any charged aqueous species
  // (for comparisons of the two rules in tests).
  bool CountDonnanInSolutionCharge = false;
};

// Size every table of the solver state for a loaded model (all values zero,
// quantities 1) and take the model's Start assemblage. Called once per run after loading.
void InitSolverState(const ChemicalModel& model, SolverState& state);

// Indexes of the extra entries of SpeciesConc.
inline constexpr int IterationCountIndex = 0;
inline int ChargeSumIndex(const ChemicalModel& m) { return m.NSpecies + 1; }
inline int IonicStrengthIndex(const ChemicalModel& m) { return m.NSpecies + 2; }
inline int PositiveSumIndex(const ChemicalModel& m) { return m.NSpecies + 3; }
inline int NegativeSumIndex(const ChemicalModel& m) { return m.NSpecies + 4; }

// The solution's figures by name. Charges in equivalents/L, the ionic strength in mol/L.
inline int IterationCount(const SolverState& st) {
  return static_cast<int>(st.SpeciesConc[IterationCountIndex]);
}
inline double ChargeSum(const ChemicalModel& m, const SolverState& st) {
  return st.SpeciesConc[ChargeSumIndex(m)];
}
inline double IonicStrength(const ChemicalModel& m, const SolverState& st) {
  return st.SpeciesConc[IonicStrengthIndex(m)];
}
inline double PositiveChargeSum(const ChemicalModel& m, const SolverState& st) {
  return st.SpeciesConc[PositiveSumIndex(m)];
}
inline double NegativeChargeSum(const ChemicalModel& m, const SolverState& st) {
  return st.SpeciesConc[NegativeSumIndex(m)];
}

}  // namespace vesk
