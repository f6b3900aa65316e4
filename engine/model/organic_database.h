// The organic binding database (humic and fulvic acid parameters, ions and complexes)
// and the organic binding model it adds to a loaded parameter file: sixteen proton
// binding site components, their deprotonated species, the database complexes and the
// metal-site species, and the binding tables of the organic calculation.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "engine/model/model.h"

namespace vesk {

// The expanded model holds at most this many species (the file's species are limited
// to MaxSpecies; the database adds its complexes and sixteen species per binding ion).
inline constexpr int MaxExpandedSpecies = 1000;

// Names of the sixteen site components in insertion order: humic kind A, humic kind B,
// fulvic kind A, fulvic kind B. The deprotonated species take the first three letters.
inline constexpr std::array<const char*, OrganicSiteCount> OrganicSiteNames{
    "HA1H", "HA2H", "HA3H", "HA4H", "HB1H", "HB2H", "HB3H", "HB4H",
    "FA1H", "FA2H", "FA3H", "FA4H", "FB1H", "FB2H", "FB3H", "FB4H"};

struct DatabaseRecord {
  int Line = 0;    // line of the record in the database file
  int Number = 0;  // entry number 1..MaxEntries
  DatabaseEntry Entry;
};

// The database file as read, before it is applied to a model.
struct DatabaseContents {
  std::array<HumicParams, 3> Humic{};
  float DonnanMaxFraction = 0.0f;
  float DonnanChargeConst = 0.0f;
  std::vector<DatabaseRecord> Records;  // in file order
};

// Reads the database; fileName names it in messages.
SolveResult ReadOrganicDatabase(std::istream& in, const std::string& fileName,
                                DatabaseContents& db);

// Builds out from fileModel (a model of the parameter file's own contents, see
// ReadParameterFile): inserts the site components after the file's components (file
// species move up by 16), adds the deprotonated site species and, entry by entry, the
// database complexes and metal-site species, and builds the binding tables. Phases,
// lists, settings and keyword entries are carried over; the transformed tables are
// sized but not built.
SolveResult AddOrganicModel(const ChemicalModel& fileModel, const DatabaseContents& db,
                            const std::string& dbName, ChemicalModel& out);

// pK of monodentate site k = 1..8 of a humic substance type.
float SitePK(const HumicParams& humic, int k);

// ProtonK, MonoDensity, BiDensity and MetalK from the humic parameters and entries.
void BuildBindingTables(OrganicDatabase& db);

}  // namespace vesk
