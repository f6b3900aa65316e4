/*
 * Reads a parameter file into a ChemicalModel, section by section: the counts, the components, the
 * species with their reaction and balance coefficients, the linked lists, the phases, sixteen
 * counted setting lines and then keyword lines up to [END]. LoadParameterFile then finds the
 * organic binding database named by [THERMO], reads it, expands the model with AddOrganicModel,
 * and prepares phase control, starting constants and name lookups. The order of the readers
 * matters: species refer to component numbers, lists refer to species numbers, and charges are
 * derived once the components and species are read. Inside the readers, failures travel as
 * LoadError, and ReadParameterFile and LoadParameterFile turn them into a failed SolveResult.
 */
#include "engine/model/parameter_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/model/organic_database.h"
#include "engine/model/phases.h"
#include "engine/model/text_reader.h"

namespace vesk {

namespace {

// Only space and tab count as blank, so a carriage return or other control character is treated as
// text and makes a line count.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

// Used both for a missing parameter file and for a missing database, so the two messages read
// alike.
std::string FileNotFoundMessage(const std::string& name) { return "File " + name + " not found."; }

// ---------------------------------------------------------------------------
// Parameter file

namespace {

// A species coefficient field: one number for both tables, or reaction:balance.
void ReadCoefficient(FieldReader& r, std::string_view what, float& reaction, float& balance) {
  const std::string text = r.Text(what);
  const size_t colon = text.find(':');
  double a = 0.0, b = 0.0;
  bool ok;
  // Without a colon, one number fills both tables: "-1" gives -1 and -1, while "2:1" gives
  // reaction 2 and balance 1.
  if (colon == std::string::npos) {
    ok = ParseDecimalNumber(text, a);
    b = a;
  } else {
    ok = ParseDecimalNumber(TrimField(std::string_view(text).substr(0, colon)), a) &&
         ParseDecimalNumber(TrimField(std::string_view(text).substr(colon + 1)), b);
  }
  // If either half of a colon pair does not parse, the whole field fails.
  if (!ok)
    r.Fail("expected a coefficient for " + std::string(what) + ", found " + Quoted(text) + ".");
  reaction = static_cast<float>(a);
  balance = static_cast<float>(b);
}

// K = 10^logK, kept in single precision.
float ConstantFromLogK(const FieldReader& r, float logK, const std::string& owner) {
  // The power is taken in double so the range can be tested before narrowing: log K 38 gives 1e38,
  // which fits, while log K 39 gives 1e39, above the float maximum of about 3.4e38, and fails.
  const double k = std::pow(10.0, static_cast<double>(logK));
  if (k > std::numeric_limits<float>::max())
    r.Fail("log K of " + owner + " gives a constant beyond the single-precision range.");
  return static_cast<float>(k);
}

// The numeric value of the leading number of a setting or keyword value; the rest of
// the text is a comment.
bool LeadingNumber(std::string_view text, double& value) {
  // The text is trimmed and then cut at its first blank, so "0.001   convergence" yields 0.001.
  const std::string trimmed = TrimField(text);
  size_t end = 0;
  while (end < trimmed.size() && !IsBlank(trimmed[end])) ++end;
  return ParseDecimalNumber(std::string_view(trimmed).substr(0, end), value);
}

bool IsCountedLine(const std::string& line) {
  // Only the first 30 characters decide: a line whose text starts at column 31 or later is skipped
  // like an empty line and takes no setting number.
  const size_t n = std::min<size_t>(line.size(), 30);
  for (size_t i = 0; i < n; ++i)
    if (!IsBlank(line[i])) return true;
  return false;
}

std::string SpeciesWhat(std::string_view field, const std::string& name) {
  return std::string(field) + " of species " + name;
}

// A number as the messages show it: 0.0001, 298.15, -5.
std::string TrimmedNumber(double value) {
  char buf[32];
  // %g keeps six significant digits, so 298.15 prints as 298.15 and 1e-4 as 0.0001; the length
  // guard covers a negative return from snprintf.
  const int n = std::snprintf(buf, sizeof buf, "%g", value);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// Species s (a component when kind says so) needs a name of its own: every lookup by
// name (the keyword entries, the organic binding database) finds the first only.
void CheckName(const FieldReader& r, const ChemicalModel& m, int s, const char* kind) {
  const Species& sp = m.SpeciesTable[s];
  if (sp.Name.empty()) r.Fail(std::string(kind) + " " + std::to_string(s) + " has no name.");
  // Only earlier slots are compared, so a duplicate is reported at its second appearance together
  // with the line of the first.
  for (int t = 1; t < s; ++t)
    if (m.SpeciesTable[t].Name == sp.Name)
      r.Fail("the name " + sp.Name + " is used twice: by the " + kind +
             " of this line and by the " + (t <= m.NComp ? "component" : "species") + " of line " +
             std::to_string(m.SpeciesTable[t].Line) + ".");
}

void CheckActivityMethod(const FieldReader& r, const Species& sp, const char* kind) {
  if (sp.ActivityMethod < ActNone || sp.ActivityMethod > ActDonnan)
    r.Fail(std::string(kind) + " " + sp.Name + " has the activity method " +
           std::to_string(sp.ActivityMethod) + "; the methods are 1 to 6.");
}

void ReadComponents(FieldReader& r, ChemicalModel& m) {
  for (int c = 1; c <= m.NComp; ++c) {
    Species& sp = m.SpeciesTable[c];
    const std::string no = "component " + std::to_string(c);
    sp.Name = r.Text("the name of " + no);
    const std::string what = " of component " + sp.Name;
    sp.Charge = r.Single("the charge" + what);
    const int code = r.Integer("the type code" + what);
    sp.ActivityMethod = static_cast<int16_t>(r.Integer("the activity method" + what));
    sp.SiteDensity = r.Single("the site density" + what);
    r.EndRecord("the record of component " + sp.Name);
    sp.Line = r.Line();
    CheckName(r, m, c, "component");
    CheckActivityMethod(r, sp, "component");
    // The factor on the component's total: a site density of 0 or less has no meaning.
    if (!(sp.SiteDensity > 0.0f))
      r.Fail("component " + sp.Name + " has the site density " + TrimmedNumber(sp.SiteDensity) +
             "; it must be above 0.");
    // The tens digit is the species type and the units digit the component type: for example, code
    // 12 gives type 1 and component type 2.
    const int units = code % 10;
    if (code < 0 || code / 10 > SpeciesSurface ||
        (units != CompTotalGiven && units != CompFixedActivity && units != CompChargeBalance))
      r.Fail("component " + sp.Name + " has the type code " + std::to_string(code) +
             "; a component's code is 1, 2 or 4 (11, 12 or 14 on a surface).");
    sp.SpeciesType = static_cast<int16_t>(code / 10);
    sp.CompType = static_cast<int16_t>(units);
    sp.K = 1.0f;
    // A component's own row is the identity: it is made of exactly one of itself, in both tables.
    m.ReactionCoef(c, c) = 1.0f;
    m.BalanceCoef(c, c) = 1.0f;
    // A charge-fraction component with zero charge is rejected by a direct throw with a fixed
    // message, not through the reader.
    if (sp.ActivityMethod == ActChargeFraction && sp.Charge == 0.0f)
      throw LoadError(std::string(MsgZeroChargeFraction) + sp.Name + " ).");
  }
}

void ReadSpecies(FieldReader& r, ChemicalModel& m) {
  // Species records fill the slots after the components, so record k lands at NComp + k, while its
  // messages count from 1.
  for (int s = m.NComp + 1; s <= m.NSpecies; ++s) {
    Species& sp = m.SpeciesTable[s];
    sp.Name = r.Text("the name of species " + std::to_string(s - m.NComp));
    const int code = r.Integer(SpeciesWhat("the type code", sp.Name));
    // For a species only the tens digit is read; the units digit is accepted and dropped.
    if (code < 0 || code / 10 > SpeciesSurface)
      r.Fail("species " + sp.Name + " has the type code " + std::to_string(code) +
             "; its tens digit must be 0 (aqueous) or 1 (surface).");
    sp.SpeciesType = static_cast<int16_t>(code / 10);
    sp.ActivityMethod =
        static_cast<int16_t>(r.Integer(SpeciesWhat("the activity method", sp.Name)));
    sp.TempCorrect = static_cast<int16_t>(r.Integer(SpeciesWhat("the temperature flag", sp.Name)));
    sp.ReservedFlag = static_cast<int16_t>(r.Integer(SpeciesWhat("the reserved flag", sp.Name)));
    // Each component has one coefficient field, which may be a reaction:balance pair.
    for (int c = 1; c <= m.NComp; ++c)
      ReadCoefficient(r, SpeciesWhat("coefficient " + std::to_string(c), sp.Name),
                      m.ReactionCoef(s, c), m.BalanceCoef(s, c));
    sp.K = ConstantFromLogK(r, r.Single(SpeciesWhat("log K", sp.Name)), "species " + sp.Name);
    sp.ReservedLogK2 = r.Single(SpeciesWhat("the second log K", sp.Name));
    sp.Enthalpy = r.Single(SpeciesWhat("the enthalpy", sp.Name));
    sp.RefTemp = r.Single(SpeciesWhat("the reference temperature", sp.Name));
    sp.ReservedValue = r.Single(SpeciesWhat("the reserved value", sp.Name));
    r.EndRecord("the record of species " + sp.Name);
    sp.Line = r.Line();
    CheckName(r, m, s, "species");
    CheckActivityMethod(r, sp, "species");
    // The temperature correction divides by the reference temperature (in K).
    if (sp.TempCorrect != 0 && !(sp.RefTemp > 0.0f))
      r.Fail("species " + sp.Name +
             " is corrected for temperature but has the reference "
             "temperature " +
             TrimmedNumber(sp.RefTemp) + " K; it must be above 0 K.");
  }
}

void ReadLists(FieldReader& r, ChemicalModel& m) {
  for (int l = 1; l <= m.NLists; ++l) {
    const std::string what = "linked list " + std::to_string(l);
    const int n = r.Integer("the member count of " + what);
    // A list has at least one member, so Members.front() below always exists.
    if (n < 1 || n > m.NSpecies)
      r.Fail(what + " has " + std::to_string(n) + " members; it needs 1 to " +
             std::to_string(m.NSpecies) + ".");
    LinkedList& list = m.Lists[l];
    for (int i = 1; i <= n; ++i) {
      const int s = r.Integer("member " + std::to_string(i) + " of " + what);
      if (s < 1 || s > m.NSpecies)
        r.Fail("member " + std::to_string(i) + " of " + what + " is species " + std::to_string(s) +
               ", which the file does not have.");
      list.Members.push_back(s);
      // ListHead is set for every member, the head included, so a species listed twice, whether in
      // two lists or twice in one, fails here.
      if (m.SpeciesTable[s].ListHead != 0)
        throw LoadError("The species " + m.SpeciesTable[s].Name + std::string(MsgTwoLists));
      m.SpeciesTable[s].ListHead = list.Members.front();
    }
    r.EndRecord("the record of " + what);
    // The list's activity method is its head's: a fraction of the list's total.
    const Species& head = m.SpeciesTable[list.Members.front()];
    if (head.ActivityMethod != ActMoleFraction && head.ActivityMethod != ActChargeFraction)
      r.Fail(what + " starts with " + head.Name + ", whose activity method " +
             std::to_string(head.ActivityMethod) +
             " is not 4 (mole fraction) or 5 (charge fraction), the methods of a list.");
  }
  // A mole- or charge-fraction activity is a fraction of a list's total.
  for (int s = 1; s <= m.NSpecies; ++s) {
    // Every species with a fraction activity method must have received a head from some list.
    const Species& sp = m.SpeciesTable[s];
    if ((sp.ActivityMethod == ActMoleFraction || sp.ActivityMethod == ActChargeFraction) &&
        sp.ListHead == 0)
      throw LoadError(r.FileName() + ": species " + sp.Name + " has activity method " +
                      std::to_string(sp.ActivityMethod) + " but belongs to no linked list.");
  }
}

void ReadPhases(FieldReader& r, ChemicalModel& m) {
  for (int p = 1; p <= m.NPhases; ++p) {
    Phase& ph = m.Phases[p];
    ph.Name = r.Text("the name of phase " + std::to_string(p));
    const std::string what = " of phase " + ph.Name;
    ph.TempCorrect = static_cast<int16_t>(r.Integer("the temperature flag" + what));
    ph.Reserved = r.Single("the reserved value" + what);
    for (int c = 1; c <= m.NComp; ++c)
      ph.Coef[c] = r.Single("coefficient " + std::to_string(c) + what);
    ph.K = ConstantFromLogK(r, r.Single("log K" + what), "phase " + ph.Name);
    ph.Reserved2 = r.Single("the second reserved value" + what);
    ph.Enthalpy = r.Single("the enthalpy" + what);
    ph.RefTemp = r.Single("the reference temperature" + what);
    ph.Amount = r.Single("the amount" + what);
    // Only an amount of exactly 0 marks a phase absent; -1 and positive amounts mark it present.
    ph.Status = ph.Amount == 0.0f ? PhaseAbsent : PhasePresent;
    r.EndRecord("the record of phase " + ph.Name);
    // An amount is 0 or more; -1 marks a phase that is never checked for dissolution.
    if (ph.Amount < 0.0f && ph.Amount != -1.0f)
      r.Fail("phase " + ph.Name + " has the amount " + TrimmedNumber(ph.Amount) +
             "; it must be 0 or more, or -1 for a phase never checked for dissolution.");
  }
}

void ReadSettingsAndKeywords(FieldReader& r, ChemicalModel& m) {
  RunSettings& set = m.Settings;
  int counted = 0;
  std::string line;
  for (;;) {
    // Running out of lines names what was still expected: the next setting while fewer than 16
    // have been read, then the [END] line.
    if (!r.NextLine(line))
      r.FailAtEnd(counted < 16 ? "setting " + std::to_string(counted + 1)
                               : "the [END] keyword line");
    // Blank lines are skipped here, so they neither take a setting number nor end the section.
    if (!IsCountedLine(line)) continue;
    ++counted;
    if (counted <= 16) {
      if (counted == 1) {
        set.Title = TrimField(line);
      } else if (counted == 3) {
        const size_t cut = line.find("??");
        set.Label = TrimField(cut == std::string::npos ? line : line.substr(0, cut));
      } else {
        double value = 0.0;
        if (!LeadingNumber(line, value))
          r.Fail("setting " + std::to_string(counted) + " must start with a number, found " +
                 Quoted(TrimField(line)) + ".");
        if (counted != 8) {
          // Every number except setting 8 must round into the int16 range: 32767.4 is accepted and
          // becomes 32767, while 32767.5 fails; nearbyint uses the current rounding mode, which by
          // default sends 2.5 to 2.
          if (value < std::numeric_limits<int16_t>::min() - 0.5 ||
              value >= std::numeric_limits<int16_t>::max() + 0.5)
            r.Fail("setting " + std::to_string(counted) + " is out of the integer range.");
          value = std::nearbyint(value);
        }
        // Values is indexed by the counted line number, so slots 1 and 3, which hold text, are
        // never written here.
        set.Values[counted] = value;
        if (counted == 5) set.SimulationType = static_cast<int>(value);
        if (counted == 8) {
          // The largest relative error of a mass balance that counts as converged.
          set.ConvergenceCriterion = static_cast<float>(value);
          // The lower bound is tested on the float, so a positive value too small for single
          // precision becomes 0 and fails as well.
          if (!(set.ConvergenceCriterion > 0.0f && value < 1.0))
            r.Fail("setting 8, the convergence criterion, is " + TrimmedNumber(value) +
                   "; it is a relative error and must be above 0 and below 1.");
        }
        if (counted == 9) {
          set.MaxIter = static_cast<int>(value);
          if (set.MaxIter < 1)
            r.Fail("setting 9, the iteration limit, is " + TrimmedNumber(value) +
                   "; it must be 1 or more.");
        }
      }
      continue;
    }

    // Keyword line: "[" label "]", one separator character, the value. Lines without a
    // label are skipped.
    const size_t open = line.find('[');
    // After the sixteen settings, a line without a complete [label] pair is ignored.
    if (open == std::string::npos) continue;
    const size_t close = line.find(']', open + 1);
    if (close == std::string::npos) continue;
    const std::string label = line.substr(open + 1, close - open - 1);
    // The single character after "]" is skipped whatever it is, so "[Metal] Cu" gives "Cu".
    std::string value = close + 2 <= line.size() ? line.substr(close + 2) : std::string();
    bool counts = true;
    // "/N" cuts the value and marks it as not counted, so "[Gill-Metal] Cu /N" stores Cu with
    // counts false; only Gill-Metal entries keep that flag.
    if (const size_t n = value.find("/N"); n != std::string::npos) {
      value.resize(n);
      counts = false;
    }
    value = TrimField(value);
    // The label must be exactly END. Unknown labels are skipped, a repeated Metal, Gill, DOC or
    // THERMO keeps its last value, and Gill-Metal entries accumulate.
    if (label == "END") return;
    if (label == "Metal") {
      m.MetalName = value;
    } else if (label == "Gill") {
      m.GillName = value;
    } else if (label == "DOC") {
      m.DOCName = value;
    } else if (label == "THERMO") {
      m.ThermoFile = value;
    } else if (label == "CRITICAL") {
      double critical = 0.0;
      if (!LeadingNumber(value, critical))
        r.Fail("expected a number for the critical accumulation, found " + Quoted(value) + ".");
      // The value is stored before the sign check; a negative value still fails the load.
      m.CriticalAccumulation = static_cast<float>(critical);
      if (critical < 0.0)
        r.Fail("the critical accumulation " + TrimmedNumber(critical) + " nmol/g wet is negative.");
    } else if (label == "Gill-Metal") {
      if (static_cast<int>(m.GillMetal.size()) >= MaxGillMetal)
        r.Fail("more than " + std::to_string(MaxGillMetal) + " Gill-Metal entries.");
      m.GillMetal.push_back(GillMetalEntry{value, counts, 0});
    }
  }
}

void ComputeSpeciesCharges(ChemicalModel& m) {
  for (int s = m.NComp + 1; s <= m.NSpecies; ++s) {
    float charge = 0.0f;
    // The charge is the sum of component charge times reaction coefficient: with H+ (+1) at
    // coefficient -1 and a +2 metal at coefficient 1, the species has +1. This step needs the
    // components and species already read.
    for (int c = 1; c <= m.NComp; ++c) charge += m.SpeciesTable[c].Charge * m.ReactionCoef(s, c);
    m.SpeciesTable[s].Charge = charge;
  }
}

// Database name as written, else beside the parameter file; empty when neither exists.
// An entry of that name that is not a regular file (a folder, a FIFO, a device) is no
// database: it is named in `notRegular` instead of being opened, since reading a FIFO
// would wait for a writer.
std::string ResolveDatabase(const std::string& name, const std::string& parameterFile,
                            std::string& notRegular) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // When name is absolute, the path / operator yields name itself, so both candidates are the same
  // path.
  const fs::path beside = fs::path(parameterFile).parent_path() / fs::path(name);
  for (const fs::path& candidate : {fs::path(name), beside}) {
    // A status error leaves the candidate treated as absent; the first regular file wins, with the
    // name as written tried before the one beside the parameter file.
    const fs::file_status status = fs::status(candidate, ec);
    if (fs::is_regular_file(status)) return candidate.string();
    // A non-regular entry is reported only when no regular candidate is found, because the caller
    // checks the returned path first.
    if (fs::exists(status) && notRegular.empty()) notRegular = candidate.string();
  }
  return {};
}

std::string CannotRead(const std::string& what, const std::string& name, int error) {
  // An error number of 0 gives the message without a reason.
  return "The " + what + " " + name + " exists but cannot be read" +
         (error != 0 ? " (" + std::string(std::strerror(error)) + ")." : std::string("."));
}

}  // namespace

SolveResult ReadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model) {
  try {
    FieldReader r(in, fileName);
    std::string line;
    // A binary file fails here too, whatever its first bytes.
    bool header = false;
    try {
      // Any LoadError raised while reading the first line is swallowed, so every unreadable start
      // gives the same not-a-parameter-file message.
      header = r.NextLine(line) && line.find(ParameterFileHeader) != std::string::npos;
    } catch (const LoadError&) {
    }
    if (!header) return SolveResult::Fail(fileName + std::string(MsgNotParameterFile));
    r.SkipLine("the counts");
    r.SkipLine("the counts");
    const int nComp = r.Integer("the number of components");
    const int nSpecies = r.Integer("the number of species");
    const int nPhases = r.Integer("the number of phases");
    const int nLists = r.Integer("the number of lists");
    r.EndRecord("the counts");
    // At least one component is required, because the settings and the organic expansion rely on
    // component 1.
    if (nComp < 1 || nSpecies < 0 || nPhases < 0 || nLists < 0)
      r.Fail("the counts must not be negative and the model needs at least one component.");
    // The message of the last failing check, then where and by how much.
    std::string_view limitMessage;
    std::string detail;
    // Every limit is tested, but only the last one that fails is kept: with too many components
    // and too many species, the species message is returned.
    auto check = [&](bool over, std::string_view message, int count, const char* what, int limit) {
      if (!over) return;
      limitMessage = message;
      detail = std::to_string(count) + " " + what + ", at most " + std::to_string(limit) + ".";
    };
    check(nComp > MaxComp, MsgTooManyComponents, nComp, "components", MaxComp);
    check(nComp + nSpecies > MaxSpecies, MsgTooManySpecies, nComp + nSpecies,
          "species with the components", MaxSpecies);
    check(nPhases > MaxPhases, MsgTooManyPhases, nPhases, "phases", MaxPhases);
    check(nLists > MaxLists, MsgTooManyLists, nLists, "lists", MaxLists);
    if (!limitMessage.empty())
      return SolveResult::Fail(std::string(limitMessage) + "\n" + fileName + ", line " +
                               std::to_string(r.Line()) + ": " + detail);

    ChemicalModel m;
    // The species table holds the components and then the species, so the model's species count is
    // nComp + nSpecies.
    ResizeModel(m, nComp, nComp + nSpecies, nPhases, nLists);
    m.FileComp = nComp;
    r.SkipLine("the components");
    ReadComponents(r, m);
    r.SkipLine("the species");
    r.SkipLine("the species");
    ReadSpecies(r, m);
    r.SkipLine("the linked lists");
    r.SkipLine("the linked lists");
    ReadLists(r, m);
    ComputeSpeciesCharges(m);
    r.SkipLine("the phases");
    r.SkipLine("the phases");
    ReadPhases(r, m);
    for (int i = 0; i < 3; ++i) r.SkipLine("the settings");
    ReadSettingsAndKeywords(r, m);
    // The caller's model is replaced only on success; on any failure it keeps its previous
    // contents.
    model = std::move(m);
    return SolveResult::Ok();
  } catch (const LoadError& e) {
    return SolveResult::Fail(e.what());
  }
}

SolveResult LoadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model) {
  ChemicalModel fileModel;
  SolveResult result = ReadParameterFile(in, fileName, fileModel);
  if (result.failed) return result;

  // A [THERMO] keyword is required: without an organic binding database there is no model to
  // build.
  if (fileModel.ThermoFile.empty())
    return SolveResult::Fail(fileName +
                             ": no [THERMO] keyword line names the organic binding database.");
  std::string notRegular;
  const std::string dbPath = ResolveDatabase(fileModel.ThermoFile, fileName, notRegular);
  if (dbPath.empty() && !notRegular.empty())
    return SolveResult::Fail("The organic binding database " + notRegular +
                             " is not a regular file; the engine reads only regular files.");
  if (dbPath.empty()) return SolveResult::Fail(FileNotFoundMessage(fileModel.ThermoFile));
  // errno is cleared so that the failure message cannot show a reason left over from an earlier
  // call.
  errno = 0;
  std::ifstream dbStream(dbPath, std::ios::binary);
  if (!dbStream) return SolveResult::Fail(CannotRead("organic binding database", dbPath, errno));
  DatabaseContents db;
  result = ReadOrganicDatabase(dbStream, dbPath, db);
  if (result.failed) return result;

  ChemicalModel m;
  result = AddOrganicModel(fileModel, db, dbPath, m);
  if (result.failed) return result;

  StartFromFile(m);
  // Phase control is assigned only when the file has phases.
  if (m.NPhases > 0) {
    result = AssignPhaseControl(m);
    if (result.failed) return result;
  }
  // Every species' K seeds the starting transformed constants before TransformForPhases runs on
  // them.
  for (int s = 1; s <= m.NSpecies; ++s) m.Start.Transformed.KT[s] = m.SpeciesTable[s].K;
  TransformForPhases(m, m.Start);

  for (int c = 1; c <= m.NComp; ++c)
    m.EntryOfComp[c] = FindEntry(m.Organic, m.SpeciesTable[c].Name);
  FindSpecialSpecies(m);
  m.ThermoPath = dbPath;

  model = std::move(m);
  return SolveResult::Ok();
}

SolveResult LoadParameterFile(const std::string& path, ChemicalModel& model) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // If the existence check itself fails, the file is reported as not found rather than
    // unreadable.
    if (!std::filesystem::exists(path, ec)) return SolveResult::Fail(FileNotFoundMessage(path));
    return SolveResult::Fail(CannotRead("parameter file", path, errno));
  }
  return LoadParameterFile(in, path, model);
}

}  // namespace vesk
