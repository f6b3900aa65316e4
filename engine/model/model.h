// The engine's chemical model: components, species, phases, linked lists, run settings,
// keyword entries and the organic binding database, as parallel tables indexed from 1.
//
// Species numbers: components are 1..NComp, the other species follow up to NSpecies.
// Slot 0 of every per-species or per-component table is unused. The tables are sized
// for the loaded model (after the organic expansion), so a loop never runs past them.
//
// The model is read-only after loading. What a solve changes (the phase statuses, the
// component types they imply and the reactions transformed for them) is a
// PhaseAssemblage: the model holds the one every run starts from (Start), the solver
// state its working copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk {

// Outcome of a load or solve step: the engine's "failed flag and one message", and for a
// speciation solve that converged its number of Newton passes.
struct SolveResult {
  bool failed = false;
  std::string message;
  int iterations = 0;
  static SolveResult Ok() { return {}; }
  static SolveResult Fail(std::string text) { return {true, std::move(text)}; }
};

// Limits checked against the counts of the parameter file (before the organic expansion).
inline constexpr int MaxComp = 31;
inline constexpr int MaxSpecies = 140;
inline constexpr int MaxPhases = 2;
inline constexpr int MaxLists = 2;
inline constexpr int DefaultMaxIter = 500;
inline constexpr int MaxGillMetal = 10;
// Organic binding database entry numbers run 1..MaxEntries.
inline constexpr int MaxEntries = 410;
// Proton-binding site components inserted after the file's components.
inline constexpr int OrganicSiteCount = 16;
inline constexpr int HydrogenEntry = 1;
inline constexpr int HydroxideEntry = 51;
inline constexpr int CarbonateEntry = 55;
// Entry numbers from here on are complexes of basic ions.
inline constexpr int FirstComplexEntry = 101;

// DOC is given in mg C/L; the solver works with the organic matter in g/L, taken as twice
// the carbon by mass.
inline constexpr double OrganicMatterPerMgC = 0.002;  // g/L of organic matter per mg C/L
// The way back, mg C/L per g/L of organic matter (exactly 500).
inline constexpr double MgCPerOrganicMatter = 1.0 / OrganicMatterPerMgC;
static_assert(MgCPerOrganicMatter == 500.0);

// ActivityMethod codes.
enum : int16_t {
  ActNone = 1,
  ActDavies = 2,
  ActDebyeHuckel = 3,
  ActMoleFraction = 4,
  ActChargeFraction = 5,
  ActDonnan = 6,
};

// CompType codes (units digit of a component's type code; 3 is set by the phase logic).
enum : int16_t {
  CompTotalGiven = 1,
  CompFixedActivity = 2,
  CompPhaseControlled = 3,
  CompChargeBalance = 4,
};

// SpeciesType codes (tens digit of the type code).
enum : int16_t { SpeciesAqueous = 0, SpeciesSurface = 1 };

// Phase statuses.
enum : int16_t { PhasePresent = 1, PhaseDissolved = 2, PhaseAbsent = 3 };

// Dense row-major table addressed (row, col), both counted from 1 (row 0 and col 0 unused).
template <class T>
class Table2 {
 public:
  Table2() = default;
  Table2(int rows, int cols) { Resize(rows, cols); }
  void Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    data_.assign(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), T{});
  }
  T& operator()(int r, int c) { return data_[static_cast<size_t>(r) * (cols_ + 1) + c]; }
  const T& operator()(int r, int c) const {
    return data_[static_cast<size_t>(r) * (cols_ + 1) + c];
  }
  // Pointer to row r; element c of the row is row[c].
  T* Row(int r) { return data_.data() + static_cast<size_t>(r) * (cols_ + 1); }
  const T* Row(int r) const { return data_.data() + static_cast<size_t>(r) * (cols_ + 1); }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<T> data_;
};

struct Species {
  std::string Name;
  int16_t SpeciesType = SpeciesAqueous;
  // Components only: the type the parameter file gives. A solve works with the types of
  // its PhaseAssemblage, where a present phase's controlling component is phase controlled.
  int16_t CompType = 0;
  int16_t ActivityMethod = ActNone;
  float Charge = 0.0f;
  float SiteDensity = 1.0f;  // components only
  float K = 1.0f;            // 10^logK at RefTemp; 1 for components
  int16_t TempCorrect = 0;
  float Enthalpy = 0.0f;  // J/mol
  float RefTemp = 0.0f;   // K
  int ListHead = 0;       // first member of the species' linked list, 0 if none
  // Read from each species record and kept; no calculation uses them.
  int16_t ReservedFlag = 0;
  float ReservedLogK2 = 0.0f;
  float ReservedValue = 0.0f;
  // Concentration supplied by the organic binding calculation, not by mass action.
  bool OrganicComputed = false;
  // Line of the species' record in the parameter file; 0 for species the loader adds.
  int Line = 0;
};

struct Phase {
  std::string Name;
  int16_t TempCorrect = 0;
  float Reserved = 0.0f;
  std::vector<float> Coef;  // per component 1..NComp
  float K = 1.0f;
  float Reserved2 = 0.0f;
  float Enthalpy = 0.0f;
  float RefTemp = 0.0f;
  float Amount = 0.0f;  // 0 starts absent; -1 is never checked for dissolution
  // The status the initial amount gives; a solve works with its PhaseAssemblage's.
  int16_t Status = PhaseAbsent;
  // Set by the phase assignment at load.
  int ControlComp = 0;
};

struct LinkedList {
  std::vector<int> Members;  // species numbers in file order; Members[0] is the head
};

struct GillMetalEntry {
  std::string Name;
  bool Counted = true;  // false when the keyword line carried "/N"
  int Species = 0;      // FindSpecies of Name, filled by the loader (FindSpecialSpecies)
};

// One humic substance type of the organic binding database (1 humic acid, 2 fulvic acid).
struct HumicParams {
  float SiteContent = 0.0f;  // kind-A sites, mol/g
  float PKA = 0.0f, PKB = 0.0f;
  float DeltaPKA = 0.0f, DeltaPKB = 0.0f;
  float ElectroP = 0.0f;
  float BidentateFraction = 0.0f;
  float Radius = 0.0f;     // m
  float MolWeight = 0.0f;  // g/mol
};

struct DatabaseEntry {
  bool Recorded = false;  // a record with this number was read
  std::string EntryName;
  int16_t EntryCharge = 0;
  std::array<int16_t, 4> Ingredient{};      // [1..3], entry numbers, 0 = none
  std::array<int16_t, 4> IngredientCoef{};  // [1..3]
  float EntryLogK = 0.0f;
  float EntryEnthalpy = 0.0f;
  float PKMHumic = 999.0f;
  float PKMFulvic = 999.0f;
  bool Binds = false;
  int ModelSpecies = 0;
};

// The organic binding database and the binding tables derived from it at load.
struct OrganicDatabase {
  std::array<HumicParams, 3> Humic{};  // [1] humic acid, [2] fulvic acid
  float DonnanMaxFraction = 0.0f;
  float DonnanChargeConst = 0.0f;
  std::vector<DatabaseEntry> Entries = std::vector<DatabaseEntry>(MaxEntries + 1);  // [1..410]
  std::vector<int> PresentEntries;

  // Binding tables per humic type e = 1, 2.
  std::array<std::array<double, 9>, 3> ProtonK{};      // [e][k], k = 1..8
  std::array<std::array<double, 9>, 3> MonoDensity{};  // [e][k]
  std::array<std::array<double, 13>, 3> BiDensity{};   // [e][j], j = 1..12
  // MetalK[i][e][k] for entry i = 1..410.
  std::vector<std::array<std::array<double, 9>, 3>> MetalK =
      std::vector<std::array<std::array<double, 9>, 3>>(MaxEntries + 1);
};

// The twelve bidentate pairs of monodentate sites, in pair order.
inline constexpr std::array<std::array<int, 2>, 12> BidentatePairs{{
    {1, 2},
    {1, 4},
    {1, 6},
    {1, 8},
    {2, 3},
    {2, 5},
    {2, 7},
    {3, 4},
    {3, 6},
    {3, 8},
    {4, 5},
    {4, 7},
}};

// Reactions after the phase transformation and the solver's component bookkeeping.
// Rebuilt by TransformForPhases / BuildComponentOrder at load and whenever the phase
// assemblage changes; the phase orders and ControlPhase are set once at load.
struct Transform {
  std::vector<float> KT;          // per species: K at the observation temperature
  std::vector<float> KTrans;      // per species: after the phase transformation
  Table2<float> MassActionCoef;   // (component, species)
  Table2<float> MassBalanceCoef;  // (component, species)
  std::vector<int> CompOrder;     // positions 1..NComp
  int NBalance = 0;
  int NActive = 0;
  std::vector<std::vector<int>> SpeciesOfComp;   // per position 1..NActive
  std::vector<std::vector<int>> CompsOfSpecies;  // per species
  std::vector<int> AmountOrder;     // phase order for the amounts, positions 1..NPhases
  std::vector<int> TransformOrder;  // phase order for the transformation
  std::vector<int> ControlPhase;    // per component: controlling phase, 0 if none
  // Per phase: its reaction after eliminating the earlier present phases' controlling
  // components (TCoef[p], per component) and its constant (TK[p]).
  std::vector<std::vector<float>> TCoef;
  std::vector<float> TK;
  // The phase statuses (1..NPhases) and component types (then 1..NComp) the tables were
  // built for, empty when they were not; and the factor each present phase's elimination
  // applied to a species' constant, (transform position, species). Under the same
  // assemblage only KTrans changes with KT (RefreshTransform).
  std::vector<int16_t> BuiltFor;
  Table2<double> PhaseKFactor;
};

// What a solve changes and carries over to the next one: the status of each phase, the
// type of each component (phase controlled while its phase is present) and the reactions
// transformed for them.
struct PhaseAssemblage {
  std::vector<int16_t> CompType;     // per component 1..NComp
  std::vector<int16_t> PhaseStatus;  // per phase 1..NPhases
  Transform Transformed;
};

struct RunSettings {
  std::string Title;
  std::string Label;
  std::array<double, 17> Values{};    // numeric settings by number 1..16
  int SimulationType = 0;             // setting 5
  float ConvergenceCriterion = 0.0f;  // setting 8
  int MaxIter = DefaultMaxIter;       // setting 9
};

struct ChemicalModel {
  int NComp = 0;
  int NSpecies = 0;
  int NPhases = 0;
  int NLists = 0;
  int FileComp = 0;  // components listed in the parameter file (before the organic sites)

  std::vector<Species> SpeciesTable;  // [1..NSpecies]: the components, then the other species
  Table2<float> ReactionCoef;         // (species, component)
  Table2<float> BalanceCoef;          // (species, component)
  std::vector<Phase> Phases;          // [1..NPhases]
  std::vector<LinkedList> Lists;      // [1..NLists]
  RunSettings Settings;

  // Keyword entries of the parameter file.
  std::string MetalName, GillName, DOCName, ThermoFile;
  std::string ThermoPath;                 // the organic binding database as found and read
  std::vector<GillMetalEntry> GillMetal;  // in file order, at most MaxGillMetal
  float CriticalAccumulation = 0.0f;      // nmol/g wet

  // Special references: the species the [Metal], [Gill] and [DOC] entries name, found by
  // FindSpecialSpecies when the model is loaded (0 when an entry is missing or names no
  // species); the run checks them (CheckSpecialSpecies) before it uses them.
  int MetalComp = 0;
  int GillComp = 0;
  int DOCComp = 0;

  OrganicDatabase Organic;
  std::vector<int> EntryOfComp;  // per component: database entry number, 0 if none

  // The assemblage every run starts from, as the loader leaves it.
  PhaseAssemblage Start;
};

// Sizes every per-species, per-component and per-phase table (including those of the
// Start assemblage) for the given counts, all values default. Used by the
// loader and by tests that build small models by hand.
void ResizeModel(ChemicalModel& model, int nComp, int nSpecies, int nPhases, int nLists);

// Base-10 logarithm in single precision; a value that is 0 in single precision counts
// as 1. The rule of the pH the result files show and of the LC50 derivative's pH step.
float Log10Safe(double x);

// First species 1..NSpecies whose Name equals name exactly; 0 when none.
int FindSpecies(const ChemicalModel& model, std::string_view name);
// Fills MetalComp, GillComp, DOCComp and GillMetal[].Species from the keyword entries'
// names (0 for an entry that is missing or names no species).
void FindSpecialSpecies(ChemicalModel& model);
// First entry 1..MaxEntries whose EntryName equals name exactly; 0 when none.
int FindEntry(const OrganicDatabase& db, std::string_view name);

// The components an observation line gives values for, in the order of the line: the
// parameter file's components other than the gill site (the organism's, not the
// water's), in file order. Components the file lists after the gill come after those
// before it, as the desktop writes its columns. A model built without the organic
// expansion (FileComp 0) gives the components before the gill.
std::vector<int> InputComponents(const ChemicalModel& model);

}  // namespace vesk
