#include "engine/model/model.h"

namespace vesk {

int FindSpecies(const ChemicalModel& model, std::string_view name) {
  for (int s = 1; s <= model.NSpecies; ++s)
    if (model.Spec[s].Name == name) return s;
  return 0;
}

int FindEntry(const OrganicDatabase& db, std::string_view name) {
  for (int i = 1; i <= MaxEntries; ++i)
    if (db.Entries[i].Recorded && db.Entries[i].EntryName == name) return i;
  return 0;
}

}  // namespace vesk
