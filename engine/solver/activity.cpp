/*
 * Computes every species' activity coefficient in two passes. The first pass sums each linked
 * list's members, as moles or charge equivalents according to the list head's method. The second
 * pass sets each species' coefficient by its own method, and fraction species divide by their
 * list's sum. Davies and Debye-Huckel values are cached per charge for the length of one call.
 */
#include "engine/solver/activity.h"

#include <array>
#include <cmath>
#include <string>

namespace vesk {

namespace {

std::string Compose(std::string_view prefix, const std::string& name, std::string_view suffix) {
  std::string text(prefix);
  text += name;
  text += suffix;
  return text;
}

// The coefficients of the two ionic-strength methods depend only on the charge, and a
// model has few distinct charges: each is computed once per call.
class ChargeCache {
 public:
  template <class F>
  double Get(float z, F compute) {
    // The charge is compared exactly, which works because a species' charge is stored as a float.
    for (int i = 0; i < count_; ++i)
      if (z_[i] == z) return g_[i];
    const double g = compute();
    // Past twelve distinct charges the value is still returned but is not stored, so later species
    // with that charge recompute it.
    if (count_ < kSize) {
      z_[count_] = z;
      g_[count_] = g;
      ++count_;
    }
    return g;
  }

 private:
  static constexpr int kSize = 12;
  std::array<float, kSize> z_{};
  std::array<double, kSize> g_{};
  int count_ = 0;
};

}  // namespace

double DaviesGamma(double z, double ionicStrength) {
  if (z == 0.0 || ionicStrength <= 0.0) return 1.0;
  const double r = std::sqrt(ionicStrength);
  // For example, with z = 2 and I = 0.01: r = 0.1, and the bracket is 0.0909 - 0.002 = 0.0889.
  // That gives l = -0.178 and g ≈ 0.664.
  const double l = -0.5 * z * z * (r / (1.0 + r) - 0.2 * ionicStrength);
  if (l > 3.0) return 1.0;
  return std::pow(10.0, l);
}

double DebyeHuckelA(double temperature) { return 0.27 + 0.0008 * temperature; }

double DebyeHuckelGamma(double z, double ionicStrength, double temperature) {
  if (z == 0.0) return 1.0;
  constexpr double kB = 0.33;
  // For example, with z = 1, I = 0.01 and T = 298.15: A = 0.5085 and the denominator is 1 + 0.099
  // = 1.099. That gives l ≈ -0.0463 and g ≈ 0.899.
  const double size = 3.0 * std::fabs(z);
  const double r = std::sqrt(ionicStrength);
  const double l = -DebyeHuckelA(temperature) * z * z * r / (1.0 + size * kB * r);
  return std::pow(10.0, l);
}

SolveResult ComputeActivityCoefficients(const ChemicalModel& model, SolverState& state,
                                        double ionicStrength) {
  const std::vector<double>& conc = state.SpeciesConc;
  std::vector<double>& total = state.ListTotal;
  for (int l = 1; l <= model.NLists; ++l) {
    const std::vector<int>& members = model.Lists[l].Members;
    double sum = 0.0;
    if (!members.empty()) {
      const Species& head = model.SpeciesTable[members[0]];
      // The head's method decides how the whole list is summed, whatever methods its other members
      // carry.
      if (head.ActivityMethod == ActMoleFraction) {
        for (int s : members) sum += conc[s];
      } else if (head.ActivityMethod == ActChargeFraction) {
        for (int s : members) sum += model.SpeciesTable[s].Charge * conc[s];
      } else {
        return SolveResult::Fail(Compose(ListMethodPrefix, head.Name, ListMethodSuffix));
      }
    }
    total[l] = sum == 0.0 ? 1.0 : sum;
  }

  ChargeCache davies, debye;
  const double temp = state.DebyeHuckelTemp;
  for (int s = 1; s <= model.NSpecies; ++s) {
    const Species& sp = model.SpeciesTable[s];
    double g = 1.0;
    switch (sp.ActivityMethod) {
      case ActNone:
      case ActDonnan: break;
      case ActDavies:
        g = davies.Get(sp.Charge, [&] { return DaviesGamma(sp.Charge, ionicStrength); });
        break;
      case ActDebyeHuckel:
        g = debye.Get(sp.Charge, [&] { return DebyeHuckelGamma(sp.Charge, ionicStrength, temp); });
        break;
      case ActMoleFraction:
      case ActChargeFraction: {
        int list = 0;
        // A species belongs to the list whose first member equals its ListHead, and a ListHead of
        // 0 matches no list.
        for (int l = 1; l <= model.NLists && list == 0; ++l)
          if (!model.Lists[l].Members.empty() && model.Lists[l].Members[0] == sp.ListHead &&
              sp.ListHead != 0)
            list = l;
        if (list == 0) return SolveResult::Fail(Compose(NoListPrefix, sp.Name, NoListSuffix));
        // For example, two mole-fraction members at 2e-6 and 3e-6 give a total of 5e-6 and g =
        // 2e5. The first member's activity is then its fraction, 0.4.
        g = (sp.ActivityMethod == ActMoleFraction ? 1.0 : sp.Charge) / total[list];
        break;
      }
      default: return SolveResult::Fail(Compose(UnknownMethodPrefix, sp.Name, {}));
    }
    state.Gamma[s] = g;
  }
  return SolveResult::Ok();
}

}  // namespace vesk
