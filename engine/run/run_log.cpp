/*
 * Writes the run log of a loaded model. It lists the species names, the grid of mass-balance
 * coefficients, a title naming the simulation type and parameter file, the component table, the
 * formation reactions with log K, and the mole balance of each active component. LogLine buffers
 * one line at a time and places text at columns; TrimmedStr and StrNumber format the numbers. The
 * file overload opens the log, either truncating it or appending after a blank line, writes it,
 * and reports whether the stream failed.
 */
#include "engine/run/run_log.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

namespace vesk {

namespace {

constexpr std::string_view Crlf = "\r\n";

// One output line with column placement: a column already passed starts a new line.
class LogLine {
 public:
  explicit LogLine(std::ostream& out) : out_(out) {}
  LogLine& Text(std::string_view text) {
    line_ += text;
    return *this;
  }
  // Moves to column col (counted from 1).
  LogLine& Tab(int col) {
    const size_t at = static_cast<size_t>(col - 1);
    if (line_.size() > at) {
      out_ << line_ << Crlf;
      line_.clear();
    }
    line_.append(at - line_.size(), ' ');
    return *this;
  }
  // An empty buffer still writes CR LF, which gives the log's blank lines.
  void End() {
    out_ << line_ << Crlf;
    line_.clear();
  }

 private:
  std::ostream& out_;
  std::string line_;
};

std::string Dashes() { return std::string(80, '-'); }

const char* SpeciesTypeName(int type) {
  switch (type) {
    case SpeciesAqueous: return "Aqueous";
    case SpeciesSurface: return "Surface";
    default: return "Unknown";
  }
}

const char* ActivityName(int method) {
  switch (method) {
    case ActNone: return "None";
    case ActDavies: return "Davies";
    case ActDebyeHuckel: return "Debye-Huckel";
    case ActMoleFraction: return "Mole Fraction";
    case ActChargeFraction: return "Charge Fraction";
    case ActDonnan: return "Donnan";
    default: return "Unknown";
  }
}

const char* SimulationName(int type) {
  switch (type) {
    case 1: return "Batch";
    case 2: return "Titration";
    case 3: return "Column";
    default: return "Simulation Type: ";
  }
}

}  // namespace

// Zero, including -0, gives "0". Otherwise the number is written with `digits` significant digits,
// the exponent mark is upper-cased, and a leading zero before the point is dropped: 0.25 becomes
// ".25" and -0.5 becomes "-.5".
std::string TrimmedStr(double value, int digits) {
  if (value == 0.0) return "0";  // also -0
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  std::string text(buf, res.ptr);
  for (char& ch : text)
    if (ch == 'e') ch = 'E';
  if (text.rfind("0.", 0) == 0)
    text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0)
    text.erase(1, 1);
  return text;
}

// A blank is put before a non-negative number so signs line up: 2.5 becomes " 2.5".
std::string StrNumber(double value, int digits) {
  std::string text = TrimmedStr(value, digits);
  if (text.front() != '-') text.insert(0, 1, ' ');
  return text;
}

void WriteRunLog(std::ostream& out, const ChemicalModel& m, const std::string& parameterFileName) {
  // The reactions as loaded: the log is written before the first solve.
  const Transform& tr = m.Start.Transformed;
  LogLine line(out);

  for (int s = 1; s <= m.NSpecies; ++s) line.Text(m.SpeciesTable[s].Name).End();

  // Mass-balance coefficients, one five-character cell per component.
  for (int s = 1; s <= m.NSpecies; ++s) {
    for (int c = 1; c <= m.NComp; ++c) {
      std::string cell = TrimmedStr(m.BalanceCoef(s, c));
      // Each cell is padded or cut to exactly five characters, so longer text keeps only its first
      // five.
      cell.resize(5, ' ');
      line.Text(cell);
    }
    line.End();
  }

  line.Text("TALVEN ver 3.00 Log for ")
      .Text(SimulationName(m.Settings.SimulationType))
      .Text(" simulation described in ")
      .Text(parameterFileName)
      .End();
  line.Text(Dashes()).End();

  line.Text("Component")
      .Tab(15)
      .Text("Species Type")
      .Tab(30)
      .Text("Activity")
      .Tab(45)
      .Text("Site Density")
      .End();
  for (int c = 1; c <= m.NComp; ++c) {
    const Species& sp = m.SpeciesTable[c];
    line.Text(sp.Name)
        .Tab(15)
        .Text(SpeciesTypeName(sp.SpeciesType))
        .Tab(30)
        .Text(ActivityName(sp.ActivityMethod))
        .Tab(45)
        .Text(StrNumber(sp.SiteDensity))
        .End();
  }

  line.End();
  line.Text("Species Formation Reactions").Tab(65).Text("Log K").End();
  line.Text(Dashes()).End();
  // Reactions are listed only for formed species, those numbered above NComp.
  for (int s = m.NComp + 1; s <= m.NSpecies; ++s) {
    const Species& sp = m.SpeciesTable[s];
    line.Text(sp.Name).Text(" = ");
    for (int c : tr.CompsOfSpecies[s]) {
      const float w = m.ReactionCoef(s, c);
      const std::string& name = m.SpeciesTable[c].Name;
      // A coefficient of ±1 prints just the name; other coefficients print as number*name; a zero
      // coefficient prints nothing.
      if (w == 1.0f)
        line.Text(" + ").Text(name);
      else if (w == -1.0f)
        line.Text(" - ").Text(name);
      else if (w > 0.0f)
        line.Text(" + ").Text(StrNumber(w)).Text("*").Text(name);
      else if (w < 0.0f)
        line.Text(" - ")
            .Text(StrNumber(std::fabs(static_cast<double>(w)), 15))
            .Text("*")
            .Text(name);
    }
    // Log K is shown as 0 when K is not positive, since its logarithm is then undefined.
    const float logK =
        sp.K > 0.0f ? static_cast<float>(std::log10(static_cast<double>(sp.K))) : 0.0f;
    line.Tab(65).Text(StrNumber(logK)).End();
  }

  line.End();
  line.Text("Component Mole Balance").End();
  line.Text(Dashes()).End();
  // The active components are taken in CompOrder. SpeciesOfComp is indexed by position i, and the
  // coefficient is looked up by component h.
  for (int i = 1; i <= tr.NActive; ++i) {
    const int h = tr.CompOrder[i];
    line.Text("T.").Text(m.SpeciesTable[h].Name).Text(" =");
    for (int s : tr.SpeciesOfComp[i]) {
      const float f = tr.MassBalanceCoef(h, s);
      line.Text(f > 0.0f ? " + " : " - ");
      // The magnitude is written only when it exceeds 1; a coefficient between 0 and 1 shows the
      // species name alone.
      if (std::fabs(f) > 1.0f) line.Text(TrimmedStr(std::fabs(f)));
      line.Text(m.SpeciesTable[s].Name);
    }
    line.End();
  }
}

bool WriteRunLog(const std::string& fileName, bool append, const ChemicalModel& model,
                 const std::string& parameterFileName) {
  // Binary mode writes the CR LF line ends unchanged.
  std::ofstream out(fileName, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return false;
  if (append) out << Crlf;
  WriteRunLog(out, model, parameterFileName);
  // The stream state is checked after writing, and again after close so a failed final flush is
  // reported.
  if (!out) return false;
  out.close();
  return !out.fail();
}

}  // namespace vesk
