// Activity coefficients of the species for the current iterate: none, Davies, an
// extended Debye-Huckel equation with a charge-dependent ion size, and the two surface
// methods that turn a concentration into a fraction of a linked list's total.
#pragma once

#include <string_view>

#include "engine/model/model.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// Failure texts. The inappropriate-method text is ListMethodPrefix + head name +
// ListMethodSuffix (the suffix carries a carriage return between its two lines).
inline constexpr std::string_view ListMethodPrefix = "The species ";
inline constexpr std::string_view ListMethodSuffix =
    " has an inappropriate activity\rcorrection method specified.";
inline constexpr std::string_view UnknownMethodPrefix =
    "Unknown activity correction method was specified for species ";
// A mole- or charge-fraction species outside every linked list has no total to divide
// by: NoListPrefix + name + NoListSuffix.
inline constexpr std::string_view NoListPrefix = "The species ";
inline constexpr std::string_view NoListSuffix =
    " has a fraction activity correction method but belongs to no linked list.";

// Davies: log10 g = -0.5 z^2 (sqrt(I) / (1 + sqrt(I)) - 0.2 I), constants independent of
// temperature. g = 1 for z = 0 or I <= 0, and also when the log comes out above 3 (at
// ionic strengths far beyond the equation's range).
double DaviesGamma(double z, double ionicStrength);

// Debye-Huckel A = 0.27 + 0.0008 T (T in K): 0.5085 at 298.15 K.
double DebyeHuckelA(double temperature);

// Extended Debye-Huckel: log10 g = -A z^2 sqrt(I) / (1 + a B sqrt(I)) with B = 0.33 and
// the ion size a = 3 |z|; g = 1 for z = 0.
double DebyeHuckelGamma(double z, double ionicStrength, double temperature);

// Fills state.Gamma for every species at ionic strength I. Mole-fraction (4) and
// charge-fraction (5) species divide by their list's total (moles or charge equivalents
// of its members; a total of exactly 0 counts as 1); the Donnan method (6) gives 1, its
// electrostatics belonging to the organic binding calculation. Debye-Huckel uses
// state.DebyeHuckelTemp. On failure the coefficients before the failing species stay.
SolveResult ComputeActivityCoefficients(const ChemicalModel& model, SolverState& state,
                                        double ionicStrength);

}  // namespace vesk
