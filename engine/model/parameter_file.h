// Reading a parameter file into the chemical model, with the organic binding expansion,
// the phase assignment and the solver's component bookkeeping.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "engine/model/model.h"

namespace vesk {

// Messages of the load, word for word.
inline constexpr std::string_view MsgNotParameterFile = " is not a TALVEN/COLUMN data file.";
inline constexpr std::string_view MsgTooManyComponents =
    "Number of components is greater than maximum.";
inline constexpr std::string_view MsgTooManySpecies = "Number of species is greater than maximum.";
inline constexpr std::string_view MsgTooManyPhases = "Number of phases is greater than maximum.";
inline constexpr std::string_view MsgTooManyLists = "Number of lists is greater than maximum.";
// "A charge of zero was specified for a charge fraction component (" + name + " )."
inline constexpr std::string_view MsgZeroChargeFraction =
    "A charge of zero was specified for a charge fraction component (";
// "The species " + name + " appears in more than one linked list."
inline constexpr std::string_view MsgTwoLists = " appears in more than one linked list.";
// "File " + name + " not found."
std::string FileNotFoundMessage(const std::string& name);

inline constexpr std::string_view ParameterFileHeader = "Column model parameter file";

// Loads the parameter file at path into model (replacing its contents). On failure the
// result holds the message to show and the model is left as it was. On success the
// special references (FindSpecialSpecies) and EntryOfComp are filled; whether the model
// has the species a run needs is the run's check (CheckSpecialSpecies).
SolveResult LoadParameterFile(const std::string& path, ChemicalModel& model);

// The same from a stream; fileName names the file in messages and its folder is where
// the organic binding database is looked for when the name alone does not find it.
SolveResult LoadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model);

// Reads only the parameter file's own contents (no organic expansion, no phase
// assignment): a model of the file's counts, settings and keyword entries.
SolveResult ReadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model);

}  // namespace vesk
