// Application state of the desktop that the sheet's rules read: the operating and prediction
// modes, the selection of metal and organism with its parameter file, and the message switch
// of the value validation. The main window owns one AppState and passes it to what needs it.
#pragma once

#include <array>
#include <string>

namespace vesk::sheet {

inline constexpr const char* AppTitle = "Vesk, Version 2.0.0";

inline constexpr int ResearchMode = 3;
inline constexpr int ToxicityPrediction = 1;
inline constexpr int SpeciationPrediction = 2;

inline constexpr int UserSelectedMetal = 4;    // MetalIndex of a parameter file the user chose
inline constexpr int UserDefinedOrganism = 5;  // OrganismIndex of the user-defined organism

inline const std::array<const char*, 4> MetalSymbols = {"Cu", "Ag", "Cd", "Zn"};
inline const std::array<const char*, 6> OrganismNames = {"Fathead Minnow",     "Rainbow trout",
                                                         "Daphnia magna",      "Daphnia pulex",
                                                         "Ceriodaphnia dubia", "User Defined"};

struct AppState {
  int OperatingMode = ResearchMode;         // 1 Analytical, 2 Probabilistic, 3 Research
  int PredictionMode = ToxicityPrediction;  // 1 Toxicity, 2 Speciation
  int MetalIndex = 0;     // 0 Cu, 1 Ag, 2 Cd, 3 Zn, 4 user-selected parameter file
  int OrganismIndex = 0;  // 0..4 built-in organisms, 5 user defined
  std::array<std::string, 5> MetalNames = {"Copper", "Silver", "Cadmium", "Zinc", ""};
  std::string ParameterFilePath;  // full path of the parameter file in use; empty when none
  std::string UserParameterFile;  // last file chosen in the user-selected file dialog
  bool ShowValidationMessages = true;
  bool StartupLoad = false;
  bool SheetLoading = false;
  bool SelectionChanging = false;
};

}  // namespace vesk::sheet
