#include "engine/run/observations.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/model/text_reader.h"
#include "engine/run/formats.h"
#include "engine/run/search.h"

namespace vesk {

namespace {

// Reads one line without its end (CR LF, LF or a lone CR); End at the end of the file.
LineRead NextLine(ObservationReader& reader, std::string& line) {
  if (!reader.in) return LineRead::End;
  const LineRead read = ReadTextLine(*reader.in, line);
  if (read != LineRead::End) ++reader.lineNumber;
  return read;
}

// A line too long to be one of ours, or holding a NUL character (a binary file).
SolveResult BadLine(const ObservationReader& reader, LineRead fault) {
  return SolveResult::Fail("Input file " + reader.fileName + ", line " +
                           std::to_string(reader.lineNumber) + " " + LineFault(fault) + ".");
}

std::string Located(const ObservationReader& reader) {
  return "Input file " + reader.fileName + ", line " + std::to_string(reader.lineNumber);
}

std::string Where(const ObservationReader& reader) { return Located(reader) + ": "; }

// How an input component's value is named in messages.
std::string InputName(const ChemicalModel& model, int c) {
  if (c == 1) return "pH";
  if (c == model.DOCComp) return "DOC";
  return model.SpeciesTable[c].Name + " value";
}

SolveResult EndsEarly(const ObservationReader& reader) {
  return SolveResult::Fail("Input file " + reader.fileName + " ends after " +
                           std::to_string(reader.obsRead) + " of " +
                           std::to_string(reader.obsCount) + " observations.");
}

}  // namespace

double LeadingNumber(std::string_view text) { return ScanNumber(text).value; }

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  bool inField = false;   // an unquoted field is open since `start`
  bool inQuotes = false;  // a quoted field is open since `start`
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"') {
        fields.emplace_back(line.substr(start, i + 1 - start));
        inQuotes = false;
      }
    } else if (c == '"') {
      if (inField) fields.emplace_back(line.substr(start, i - start));
      inField = false;
      inQuotes = true;
      start = i;
    } else if (IsFieldSeparator(c)) {
      if (inField) fields.emplace_back(line.substr(start, i - start));
      inField = false;
    } else if (!inField) {
      inField = true;
      start = i;
    }
  }
  if (inField) fields.emplace_back(line.substr(start));
  return fields;
}

int CountSeparators(std::string_view line) {
  bool inQuotes = false;
  bool afterSeparator = false;
  int count = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (inQuotes) ++count;
      inQuotes = !inQuotes;
    } else if (inQuotes) {
      continue;
    } else if (IsFieldSeparator(c)) {
      if (!afterSeparator) {
        ++count;
        afterSeparator = true;
      }
      if (i + 1 == line.size()) --count;
    } else {
      afterSeparator = false;
    }
  }
  return count;
}

SolveResult OpenObservationFile(std::istream& in, const std::string& fileName,
                                const RunOptions& options, ObservationReader& reader) {
  reader = ObservationReader{};
  reader.in = &in;
  reader.fileName = fileName;
  reader.nativeFormat = options.NativeFormat;

  std::string line;
  LineRead read = LineRead::Ok;
  if (!reader.nativeFormat) {
    for (int i = 0; i < SheetHeaderLines && read != LineRead::End; ++i) {
      read = NextLine(reader, line);
      if (read == LineRead::TooLong || read == LineRead::Nul) return BadLine(reader, read);
    }
  }
  if (read != LineRead::End) read = NextLine(reader, line);
  if (read == LineRead::End) {
    // The count stands on line 1, or on line 20 of a sheet file, however early it ends.
    const int countLine = reader.nativeFormat ? 1 : SheetHeaderLines + 1;
    return SolveResult::Fail("Input file " + fileName +
                             " ends before its observation count (line " +
                             std::to_string(countLine) + ").");
  }
  if (read != LineRead::Ok) return BadLine(reader, read);

  // The count is the first item of its line, ending at a comma, a blank or the line end.
  std::string_view rest(line);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::string_view item = rest.substr(0, std::min(rest.find_first_of(" ,"), rest.size()));
  const ScannedNumber count = ScanNumber(item);
  if (item.empty() || count.length != item.size()) {
    return SolveResult::Fail(Where(reader) + "the observation count \"" + std::string(item) +
                             "\" is not a number.");
  }
  const double rounded = std::nearbyint(count.value);
  if (rounded < 0) {
    return SolveResult::Fail(Where(reader) + "the observation count " + std::string(item) +
                             " is negative.");
  }
  if (rounded > MaxObsCount) {
    return SolveResult::Fail(Where(reader) + "the observation count " + std::string(item) +
                             " is above the limit of " + std::to_string(MaxObsCount) + ".");
  }
  reader.obsCount = static_cast<int>(rounded);

  // Headings and units (and, in a sheet file, the description). A file that ends here is
  // reported when an observation is read from it.
  const int skip = reader.nativeFormat ? NativeLinesAfterCount : SheetLinesAfterCount;
  for (int i = 0; i < skip; ++i) {
    read = NextLine(reader, line);
    if (read == LineRead::End) break;
    if (read != LineRead::Ok) return BadLine(reader, read);
  }
  return SolveResult::Ok();
}

namespace {

// What the fields of an observation line hold, for the message of a line whose field
// count is not the model's: "a label, temperature, humic acid, 11 input components".
std::string FieldsExpected(bool nativeFormat, size_t inputs, bool expert) {
  std::string text = nativeFormat ? "a label" : "a flag, a site and a sample label";
  text += ", temperature, humic acid, " + std::to_string(inputs) + " input component" +
          (inputs == 1 ? "" : "s");
  if (expert) text += " and the LA50";
  return text;
}

// The run names the file and line on the next line of its report.
std::string FieldCountMessage(const ObservationReader& reader, int found, int expected,
                              size_t inputs, bool expert) {
  return "The line has " + std::to_string(found) + " field" + (found == 1 ? "" : "s") +
         " where the model reads " + std::to_string(expected) + " (" +
         FieldsExpected(reader.nativeFormat, inputs, expert) +
         "). Blanks and commas both separate fields and a run of them counts once, so a "
         "label with a blank or comma outside double quotes, a decimal comma or an empty "
         "cell moves every later value.";
}

// A field shown in a message: cut when long, control characters as '?'.
std::string ShownField(std::string_view text) {
  return text.size() > 40 ? PrintableText(text.substr(0, 40)) + "..." : PrintableText(text);
}

}  // namespace

SolveResult ReadObservation(ObservationReader& reader, const RunOptions& options,
                            const ChemicalModel& model, Observation& obs,
                            std::vector<double>& obsTotals) {
  std::string line;
  const LineRead read = NextLine(reader, line);
  if (read == LineRead::End) return EndsEarly(reader);
  if (read != LineRead::Ok) return BadLine(reader, read);

  // Every field of the line has its place: one more or one less moves the later values
  // into other columns, where they may still look plausible.
  if (reader.inputs.empty()) {
    reader.inputs = InputComponents(model);
    reader.inputNames.clear();
    for (int c : reader.inputs) reader.inputNames.push_back(InputName(model, c));
  }
  const std::vector<int>& inputs = reader.inputs;
  const int offset = reader.nativeFormat ? 0 : 2;
  const int la50Field = 4 + offset + static_cast<int>(inputs.size());
  const int expected = la50Field - 1 + (options.Expert ? 1 : 0);
  reader.fields = SplitFields(line);
  const std::vector<std::string>& fields = reader.fields;
  const int n = static_cast<int>(fields.size());
  auto countFault = [&](std::string first) {
    if (!first.empty()) first += '\n';
    return SolveResult::Fail(first +
                             FieldCountMessage(reader, n, expected, inputs.size(), options.Expert));
  };
  if (CountSeparators(line) > MaxSeparators) return countFault(std::string(MsgTooManyFields));
  if (n < MinFields)
    return countFault(std::string(MsgTooFewFields) + " " + std::to_string(n) + ").");
  if (options.Expert && n == expected - 1) return countFault(std::string(MsgNoLA50Column));
  if (n != expected) return countFault("");

  auto field = [&](int i) -> std::string_view {
    return i >= 1 && i <= n ? std::string_view(fields[i - 1]) : std::string_view();
  };

  // The sheet file puts the validity flag and the site label before the engine's fields.
  if (reader.nativeFormat) {
    obs.Compute = true;
  } else {
    obs.Compute = field(1).find('T') != std::string_view::npos;
    obs.SiteLabel = PrintableText(field(2));
  }
  obs.SampleLabel = PrintableText(field(1 + offset));

  // A value is the whole field: "7,5" has been split already, but "7.5.1", "20C" or
  // "1e-6 M" would otherwise be read as their leading number.
  const int number = reader.obsRead + 1;
  std::string notNumber;
  // what(): the value's name, built only for the message.
  auto value = [&](int i, auto&& what) {
    const std::string_view text = field(i);
    const ScannedNumber scanned = ScanNumber(text);
    if (scanned.length != text.size() && notNumber.empty()) {
      std::string who = DescribeObservation(number, obs);
      who[0] = 'o';
      notNumber = Located(reader) + ", " + who + ": the " + std::string(what()) + " \"" +
                  ShownField(text) + "\" is not a number.";
    }
    return scanned.value;
  };
  auto named = [](const char* name) { return [name] { return name; }; };

  if (obsTotals.size() < static_cast<size_t>(model.NComp) + 1)
    obsTotals.resize(static_cast<size_t>(model.NComp) + 1, 0.0);
  const int slots = static_cast<int>(obsTotals.size());
  auto hasSlot = [&](int c) { return c >= 1 && c < slots; };

  obs.ObservationTemp = static_cast<float>(273.0 + value(2 + offset, named("temperature")));
  obs.HAFraction = static_cast<float>(value(3 + offset, named("humic acid fraction")) / 100.0);

  for (size_t i = 0; i < inputs.size(); ++i) {
    const int c = inputs[i];
    const double v = value(4 + offset + static_cast<int>(i), [&] { return reader.inputNames[i]; });
    if (hasSlot(c)) obsTotals[c] = v;
  }

  if (options.Expert) {
    obs.InputLA50 = value(la50Field, named("LA50"));
    if (notNumber.empty() && obs.InputLA50 < 0)
      return SolveResult::Fail(std::string(MsgNegativeLA50));
  }
  if (!notNumber.empty()) return SolveResult::Fail(notNumber);
  if (options.Expert && obs.InputLA50 > 0) {
    // nmol/g wet to the working unit, through the gill site total of this observation.
    const double gillTotal = hasSlot(model.GillComp) ? obsTotals[model.GillComp] : GillSiteTotal;
    obs.InputLA50 = obs.InputLA50 * gillTotal / 1000000.0;
  }

  // Hydrogen is given as pH.
  if (hasSlot(1)) obsTotals[1] = std::pow(10.0, -obsTotals[1]);

  obs.ToxicityMode = false;
  if (hasSlot(model.MetalComp) && obsTotals[model.MetalComp] <= MetalNotGiven) {
    obs.ToxicityMode = true;
    obsTotals[model.MetalComp] = MetalSearchStart;
  }

  if (hasSlot(model.DOCComp))
    obsTotals[model.DOCComp] = obsTotals[model.DOCComp] * OrganicMatterPerMgC;

  if (model.FileComp > 0) {
    for (int c = model.FileComp + 1; c <= model.FileComp + OrganicSiteCount; ++c)
      if (c <= model.NComp && hasSlot(c)) obsTotals[c] = static_cast<double>(OrganicSiteStart);
  }

  ++reader.obsRead;
  return SolveResult::Ok();
}

namespace {

// A label as shown in messages: without the quotes of a sheet-file field and its padding.
std::string BareLabel(std::string_view label) {
  if (label.size() >= 2 && label.front() == '"' && label.back() == '"')
    label = label.substr(1, label.size() - 2);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  std::string quoted(1, '"');
  quoted.append(label);
  quoted += '"';
  return quoted;
}

std::string Format(double value) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%g", value);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

std::string DescribeObservation(int number, const Observation& obs) {
  std::string text = "Observation " + std::to_string(number) + " (";
  if (!obs.SiteLabel.empty())
    text += "site " + BareLabel(obs.SiteLabel) + ", sample " + BareLabel(obs.SampleLabel);
  else
    text += BareLabel(obs.SampleLabel);
  return text + ")";
}

SolveResult CheckObservationValues(const ObservationReader& reader, const RunOptions& options,
                                   const ChemicalModel& model, const Observation& obs, int number) {
  const std::vector<std::string>& fields = reader.fields;
  const int n = static_cast<int>(fields.size());
  const int offset = reader.nativeFormat ? 0 : 2;
  std::string who = DescribeObservation(number, obs);
  who[0] = 'o';
  const std::string where = "Input file " + reader.fileName + ", line " +
                            std::to_string(reader.lineNumber) + ", " + who + ": ";
  auto fail = [&](const std::string& text) { return SolveResult::Fail(where + text); };

  // The value of field i, or a message when the field holds no number at all (or a
  // number beyond the double range).
  double value = 0.0;
  auto read = [&](int i, const std::string& what, std::string& message) {
    const std::string_view text = i >= 1 && i <= n ? std::string_view(fields[i - 1]) : "";
    if (text.empty()) {
      message = "the line has no " + what + ".";
      return false;
    }
    const ScannedNumber scanned = ScanNumber(text);
    value = scanned.value;
    if (scanned.length == 0 || !std::isfinite(value)) {
      const std::string shown = ShownField(text);
      message = "the " + what + " \"" + shown + "\" is " +
                (scanned.length == 0 ? "not a number." : "beyond the range of numbers.");
      return false;
    }
    return true;
  };
  auto bounded = [&](int i, const std::string& what, double low, double high,
                     const std::string& unit) -> SolveResult {
    std::string message;
    if (!read(i, what, message)) return fail(message);
    if (value < low || value > high)
      return fail("the " + what + " " + Format(value) + unit + " is outside " + Format(low) +
                  " to " + Format(high) + unit + ".");
    return SolveResult::Ok();
  };

  if (SolveResult r = bounded(2 + offset, "temperature", MinTempC, MaxTempC, " C"); r.failed)
    return r;
  if (SolveResult r = bounded(3 + offset, "humic acid fraction", 0.0, 100.0, " %"); r.failed)
    return r;
  const std::vector<int>& inputs = reader.inputs;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const int c = inputs[k];
    const int i = 4 + offset + static_cast<int>(k);
    const std::string& name = reader.inputNames[k];
    SolveResult r;
    if (c == 1) {
      r = bounded(i, name, MinPH, MaxPH, "");
    } else if (c == model.DOCComp) {
      r = bounded(i, name, 0.0, MaxDOC, " mg C/L");
    } else {
      std::string message;
      if (!read(i, name, message)) return fail(message);
      if (c == model.MetalComp && value <= MetalNotGiven) continue;
      if (value < 0) return fail("the " + name + " " + Format(value) + " mol/L is negative.");
      r = bounded(i, name, 0.0, MaxConcentration, " mol/L");
    }
    if (r.failed) return r;
  }
  if (options.Expert) {
    std::string message;
    if (!read(4 + offset + static_cast<int>(inputs.size()), "LA50", message)) return fail(message);
  }
  return SolveResult::Ok();
}

}  // namespace vesk
