// Run-wide values of one engine run: options, the current observation and the
// toxicity search's memory.
#pragma once

#include <string>
#include <vector>

namespace vesk {

inline constexpr const char* VersionText = "ver AP08, build 2002-05-07";
// Total of the gill site component in every observation (kg wet basis).
inline constexpr double GillSiteTotal = 1.78e-05;

struct RunOptions {
  std::string ParameterFileName;
  std::string InputFileName;
  std::string OptionText;  // option line of the script file, upper-cased
  bool AllToxicity = false;
  bool Derivatives = false;
  bool Expert = false;
  bool NativeFormat = true;
  bool Quiet = false;
  bool VeryQuiet = false;
  bool InputOnly = false;
  // Every observation starts from the state the run had before its first one (damping,
  // phase statuses, organic working tables, the search's default start), so its results
  // do not depend on the observations before it and a file may be split at will.
  bool IndependentObservations = false;
  int Algorithm = 0;
  bool ScriptUsed = false;
  std::string ScriptFileName;  // with /S
};

// The current observation, filled by ReadObservation.
struct Observation {
  std::string SampleLabel;
  std::string SiteLabel;
  float ObservationTemp = 0.0f;  // K
  float HAFraction = 0.0f;
  bool Compute = false;
  bool ToxicityMode = false;
  double InputLA50 = 0.0;
};

// ObsTotals: input values in solver units, one slot per component (slots 1..40).
inline constexpr int ObsTotalsSlots = 40;

}  // namespace vesk
