// Acceptance tests of the model data shipped in data/: the real engine runs every parameter file
// with the shipped organic binding database in a scratch folder.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kModelDir = fs::path(VESK_SOURCE_DIR) / "data" / "Model";
const fs::path kFixtureDir = fs::path(VESK_TEST_DATA) / "organic";
constexpr const char* kDatabase = "VESK_Organic.db";
constexpr double kSulfide = 1e-10;  // trace sulfide of laboratory waters (mol/L)

struct Ions {
  double Ca, Mg, Na, K, SO4, Cl, DIC;
  Ions Scaled(double f) const { return {Ca * f, Mg * f, Na * f, K * f, SO4 * f, Cl * f, DIC * f}; }
};

// US EPA synthetic test waters and the ISO 6341 Daphnia medium, with their usual pH.
struct StandardWater {
  const char* name;
  double pH;
  Ions ions;
};
const StandardWater kStandardWaters[] = {
    {"very soft", 6.6, {4.36E-5, 6.23E-5, 1.428E-4, 6.71E-6, 1.059E-4, 6.71E-6, 1.428E-4}},
    {"soft", 7.4, {1.742E-4, 2.492E-4, 5.714E-4, 2.68E-5, 4.235E-4, 2.68E-5, 5.714E-4}},
    {"moderately hard",
     7.6,
     {3.485E-4, 4.985E-4, 1.1428E-3, 5.37E-5, 8.470E-4, 5.37E-5, 1.1428E-3}},
    {"hard", 7.8, {6.970E-4, 9.970E-4, 2.2855E-3, 1.073E-4, 1.6939E-3, 1.073E-4, 2.2855E-3}},
    {"very hard", 8.2, {1.3940E-3, 1.9939E-3, 4.5710E-3, 2.146E-4, 3.3879E-3, 2.146E-4, 4.5710E-3}},
    {"ISO 6341", 7.8, {2.0E-3, 5.0E-4, 7.7E-4, 7.7E-5, 5.0E-4, 4.077E-3, 7.7E-4}},
};
const Ions& WaterIons(const std::string& name) {
  for (const auto& w : kStandardWaters)
    if (name == w.name) return w.ions;
  throw std::runtime_error("unknown water " + name);
}
const Ions kHeijerickMedium{2.5E-4, 2.5E-4, 7.7E-5, 7.7E-5, 2.5E-4, 5.0E-4, 7.7E-5};

struct Observation {
  std::string label;
  double temp, ha, pH, metal, doc;
  Ions ions;
  double sulfide = kSulfide;
};

// One row of the .sim file: the Dis. value (characters 61-71) and the cells after it.
struct SimRow {
  std::string mode;
  double dissolved = 0, free = 0, activity = 0, accumulation = 0;
};

struct EngineRun {
  std::vector<SimRow> rows;
  std::vector<std::string> det;
  std::string console;
};

using vesk::test::ReadFile;

std::vector<std::string> Lines(const std::string& text) { return vesk::test::TextLines(text); }

// Engine-layout labels are single fields: no blanks or commas.
std::string Label(std::string s) {
  for (char& c : s)
    if (c == ' ' || c == ',') c = '_';
  return s;
}

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

int GillMetalCount(const std::string& paramText) {
  int n = 0;
  for (const auto& l : Lines(paramText))
    if (l.rfind("[Gill-Metal]", 0) == 0) ++n;
  return n;
}

// Runs the engine (/S script, algorithm 4 as the desktop runs it) on a copy of a shipped parameter
// file in its own scratch folder.
EngineRun RunEngine(const std::string& paramFile, const std::vector<Observation>& obs,
                    bool toxicity) {
  const vesk::test::ScratchFolder scratch("data");
  const fs::path& dir = scratch.Path();
  fs::copy_file(kModelDir / paramFile, dir / "model.dat");
  fs::copy_file(kModelDir / kDatabase, dir / kDatabase);
  {
    std::ofstream in(dir / "waters.txt", std::ios::binary);
    in << obs.size()
       << "\r\nLabel, Temp, HA, pH, Metal, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S\r\n\r\n";
    for (const auto& o : obs) {
      in << o.label;
      for (double v : {o.temp, o.ha, o.pH, o.metal, o.doc, o.ions.Ca, o.ions.Mg, o.ions.Na,
                       o.ions.K, o.ions.SO4, o.ions.Cl, o.ions.DIC, o.sulfide})
        in << ", " << Num(v);
      in << "\r\n";
    }
    std::ofstream scr(dir / "VESK.SCR", std::ios::binary);
    scr << "model.dat\r\nwaters.txt\r\n" << (toxicity ? "/Q /L /A4" : "/Q /A4") << "\r\n";
  }
  // Success shows in the result rows, not in the exit status.
  const vesk::test::ProgramRun engine = vesk::test::RunEngineProgram(dir, "/S VESK.SCR");

  EngineRun run;
  run.console = engine.output;
  const int nGill = GillMetalCount(ReadFile(kModelDir / paramFile));
  const auto sim = Lines(ReadFile(dir / "waters.sim"));
  for (size_t i = 3; i < sim.size(); ++i) {
    const std::string& l = sim[i];
    if (l.size() < static_cast<size_t>(71 + 11 * (4 + nGill))) continue;
    SimRow r;
    r.mode = l.substr(42, 11);
    r.mode.erase(r.mode.find_last_not_of(' ') + 1);
    auto cell = [&](int k) { return std::stod(l.substr(60 + 11 * k, 11)); };
    r.dissolved = cell(0);
    r.free = cell(1);
    r.activity = cell(2);
    for (int g = 0; g < nGill; ++g) r.accumulation += cell(5 + g);
    run.rows.push_back(r);
  }
  run.det = Lines(ReadFile(dir / "waters.det"));
  return run;
}

double ReadCritical(const std::string& paramFile) {
  for (const auto& l : Lines(ReadFile(kModelDir / paramFile)))
    if (l.rfind("[CRITICAL]:", 0) == 0) return std::stod(l.substr(11));
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The selectable pairs, their metal and, where published, the calibration water and target.

struct Pair {
  const char* file;
  const char* metal;
  double molarMass;
  double siteDensity;  // nmol/g wet
  const char* water;   // calibration water, nullptr: uncalibrated fall-back
  double factor, pH, doc, temp;
  double targetUgL;  // 0: the zinc Daphnia target (free Zn2+ activity 6E-6)
};

const Pair kPairs[] = {
    {"Cu_Fathead_Minnow_1_1_01.dat", "Cu", 63.546, 30, "very soft", 1.0, 7.0, 2.0, 20, 21.0},
    {"Cu_Daphnia_Magna_1_1_01.dat", "Cu", 63.546, 30, "moderately hard", 1.0, 7.8, 2.0, 20, 65.0},
    {"Cu_Ceriodaphnia_Dubia_1_1_01.dat", "Cu", 63.546, 30, "moderately hard", 1.0, 8.3, 0.5, 25,
     25.0},
    {"Cu_Daphnia_Pulex_1_1_01.dat", "Cu", 63.546, 30, nullptr, 0, 0, 0, 0, 0},
    {"Ag_Rainbow_Trout_1_1_01.dat", "Ag", 107.868, 35, "soft", 0.61, 7.4, 0.5, 12, 6.5},
    {"Ag_Fathead_Minnow_1_1_01.dat", "Ag", 107.868, 35, "soft", 0.61, 7.4, 0.5, 20, 6.5},
    {"Ag_Daphnia_Magna_1_1_01.dat", "Ag", 107.868, 35, "soft", 0.61, 7.4, 0.5, 20, 0.9},
    {"Cd_Rainbow_Trout_1_1_01.dat", "Cd", 112.414, 80, "soft", 1.0, 7.5, 0.5, 12, 3.0},
    {"Cd_Fathead_Minnow_1_1_01.dat", "Cd", 112.414, 80, nullptr, 0, 0, 0, 0, 0},
    {"Cd_Ceriodaphnia_Dubia_1_1_01.dat", "Cd", 112.414, 80, nullptr, 0, 0, 0, 0, 0},
    {"Zn_Rainbow_Trout_1_1_01.dat", "Zn", 65.38, 30, "soft", 0.71, 7.0, 0.5, 12, 110.0},
    {"Zn_Fathead_Minnow_1_1_01.dat", "Zn", 65.38, 30, nullptr, 0, 0, 0, 0, 0},
    {"Zn_Daphnia_Magna_1_1_01.dat", "Zn", 65.38, 30, "Heijerick", 1.0, 7.0, 0.01, 20, 0},
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.file; }

std::string PairName(const testing::TestParamInfo<Pair>& info) {
  std::string s = info.param.file;
  return s.substr(0, s.find("_1_1_01"));
}

Ions CalibrationIons(const Pair& p) {
  if (std::string(p.water) == "Heijerick") return kHeijerickMedium;
  return WaterIons(p.water).Scaled(p.factor);
}

class ShippedPair : public testing::TestWithParam<Pair> {};

TEST_P(ShippedPair, ParameterFileNamesItsMetalDatabaseAndAnAchievableLa50) {
  const Pair& p = GetParam();
  ASSERT_TRUE(fs::exists(kModelDir / p.file));
  const std::string text = ReadFile(kModelDir / p.file);
  EXPECT_EQ(Lines(text).front().rfind("Column model parameter file", 0), 0u);
  EXPECT_NE(text.find(std::string("\r\n[Metal]: ") + p.metal + "\r\n"), std::string::npos);
  EXPECT_NE(text.find(std::string("\r\n[THERMO]: ") + kDatabase + "\r\n"), std::string::npos);
  // The gill site's density (nmol/g wet x 1e-6) bounds the critical accumulation.
  const std::string gill = "\r\nGill, -1, 11, 1, ";
  const size_t at = text.find(gill);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(text.substr(at + gill.size())) * 1e6, p.siteDensity, 1e-6);
  const double critical = ReadCritical(p.file);
  EXPECT_GT(critical, 0.0);
  EXPECT_LT(critical, p.siteDensity);
  // Uncalibrated fall-backs say so in their heading lines.
  EXPECT_EQ(p.water == nullptr, Lines(text)[2].rfind("UNCALIBRATED", 0) == 0) << Lines(text)[2];
}

TEST_P(ShippedPair, ComputesAnLc50InEveryStandardWaterAndHardnessProtects) {
  const Pair& p = GetParam();
  std::vector<Observation> obs;
  for (const auto& w : kStandardWaters)
    obs.push_back({Label(w.name), 20, 10, w.pH, -999, 2.0, w.ions});
  const EngineRun run = RunEngine(p.file, obs, true);
  ASSERT_EQ(run.rows.size(), obs.size()) << run.console;
  const double critical = ReadCritical(p.file);
  for (size_t i = 0; i < obs.size(); ++i) {
    SCOPED_TRACE(kStandardWaters[i].name);
    EXPECT_EQ(run.rows[i].mode, "LC50");
    EXPECT_TRUE(std::isfinite(run.rows[i].dissolved));
    EXPECT_GT(run.rows[i].dissolved, 1e-10);
    EXPECT_LT(run.rows[i].dissolved, 1e-2);
    // The search stops within 0.1 % of the critical accumulation.
    EXPECT_NEAR(run.rows[i].accumulation, critical, 1.5e-3 * critical);
  }
  EXPECT_GT(run.rows[4].dissolved, run.rows[0].dissolved) << "very hard against very soft";
}

TEST_P(ShippedPair, Lc50RisesWithDoc) {
  const Pair& p = GetParam();
  const bool calibrated = p.water != nullptr;
  const Ions ions = calibrated ? CalibrationIons(p) : WaterIons("moderately hard");
  const double pH = calibrated ? p.pH : 7.6, temp = calibrated ? p.temp : 20;
  const double docs[] = {0.5, 2, 5, 10, 20};
  std::vector<Observation> obs;
  for (double doc : docs) obs.push_back({"DOC_" + Num(doc), temp, 10, pH, -999, doc, ions});
  const EngineRun run = RunEngine(p.file, obs, true);
  ASSERT_EQ(run.rows.size(), obs.size()) << run.console;
  for (size_t i = 1; i < obs.size(); ++i)
    EXPECT_GT(run.rows[i].dissolved, run.rows[i - 1].dissolved) << "DOC " << docs[i];
  // Silver binds the organic matter's carboxyl sites weakly, so its rise is the smallest.
  EXPECT_GT(run.rows.back().dissolved, 1.15 * run.rows.front().dissolved);
}

class CalibratedPair : public testing::TestWithParam<Pair> {};

std::vector<Pair> CalibratedPairs() {
  std::vector<Pair> out;
  for (const auto& p : kPairs)
    if (p.water != nullptr) out.push_back(p);
  return out;
}

TEST_P(CalibratedPair, MeetsItsTargetWithinOnePercent) {
  const Pair& p = GetParam();
  const Observation o{"calibration", p.temp, 10, p.pH, -999, p.doc, CalibrationIons(p)};
  const EngineRun run = RunEngine(p.file, {o}, true);
  ASSERT_EQ(run.rows.size(), 1u) << run.console;
  const double lc50 = run.rows[0].dissolved;
  if (p.targetUgL > 0) {
    EXPECT_NEAR(lc50 * p.molarMass * 1e6, p.targetUgL, 0.01 * p.targetUgL);
  } else {
    // Zinc and Daphnia magna: the LC50 is the total zinc at which the free Zn2+ activity is 6E-6.
    Observation at = o;
    at.metal = lc50;
    const EngineRun spec = RunEngine(p.file, {at}, false);
    ASSERT_EQ(spec.rows.size(), 1u) << spec.console;
    EXPECT_EQ(spec.rows[0].mode, "Dissolved");
    EXPECT_NEAR(spec.rows[0].activity, 6e-6, 0.01 * 6e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Model, ShippedPair, testing::ValuesIn(kPairs), PairName);
INSTANTIATE_TEST_SUITE_P(Model, CalibratedPair, testing::ValuesIn(CalibratedPairs()), PairName);

// ---------------------------------------------------------------------------------------------
// DOC-free speciation against an independent calculation (PHREEQC with the same complexes and
// activity conventions), for five waters.

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string f;
  std::istringstream in(line);
  while (std::getline(in, f, ',')) out.push_back(f);
  return out;
}

// Species concentrations of the single .det row, by name.
std::map<std::string, double> DetRow(const std::vector<std::string>& det) {
  std::map<std::string, double> out;
  if (det.size() < 3) return out;
  const std::string& head = det[1];
  const std::string& row = det[2];
  for (size_t at = 42; at + 10 <= head.size() && at + 10 <= row.size(); at += 10) {
    std::string name = head.substr(at, 10);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "Charge") break;
    out[name] = std::stod(row.substr(at, 10));
  }
  return out;
}

struct ReferenceWater {
  std::string name;
  std::vector<std::string>
      fields;  // water, temp_C, pH, Cu, Ag, Cd, Zn, Ca, Mg, Na, K, SO4, Cl, CO3, S
};

std::vector<ReferenceWater> ReferenceWaters() {
  std::vector<ReferenceWater> out;
  const auto lines = Lines(ReadFile(kFixtureDir / "reference-waters.csv"));
  for (size_t i = 1; i < lines.size(); ++i) {
    auto f = SplitCsv(lines[i]);
    if (f.size() == 15) out.push_back({f[0], f});
  }
  return out;
}

std::string WaterName(const testing::TestParamInfo<ReferenceWater>& info) {
  std::string s = info.param.name;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

void PrintTo(const ReferenceWater& w, std::ostream* os) { *os << w.name; }

class ReferenceSpeciation : public testing::TestWithParam<ReferenceWater> {};

TEST_P(ReferenceSpeciation, DocFreeSpeciesMatchTheIndependentCalculation) {
  const std::map<std::string, std::string> fileOfMetal = {{"Cu", "Cu_Fathead_Minnow_1_1_01.dat"},
                                                          {"Ag", "Ag_Rainbow_Trout_1_1_01.dat"},
                                                          {"Cd", "Cd_Rainbow_Trout_1_1_01.dat"},
                                                          {"Zn", "Zn_Rainbow_Trout_1_1_01.dat"}};
  const auto& f = GetParam().fields;
  std::map<std::string, double> expected;
  for (const auto& l : Lines(ReadFile(kFixtureDir / "reference-speciation.csv"))) {
    const auto r = SplitCsv(l);
    if (r.size() == 4 && r[0] == f[0]) expected[r[1]] = std::stod(r[2]);
  }
  ASSERT_GT(expected.size(), 30u);
  const char* metals[] = {"Cu", "Ag", "Cd", "Zn"};
  std::string metal;
  double total = 0;
  for (int m = 0; m < 4; ++m)
    if (std::stod(f[3 + m]) > 0) metal = metals[m], total = std::stod(f[3 + m]);
  ASSERT_FALSE(metal.empty());
  const Ions ions{std::stod(f[7]),  std::stod(f[8]),  std::stod(f[9]), std::stod(f[10]),
                  std::stod(f[11]), std::stod(f[12]), std::stod(f[13])};
  const Observation o{"reference", std::stod(f[1]), 10, std::stod(f[2]), total, 0.0,
                      ions,        std::stod(f[14])};
  const EngineRun run = RunEngine(fileOfMetal.at(metal), {o}, false);
  ASSERT_EQ(run.rows.size(), 1u) << run.console;
  const auto got = DetRow(run.det);
  for (const auto& [species, conc] : expected) {
    if (species == "OH") continue;  // hydroxide is no model species
    SCOPED_TRACE(species);
    ASSERT_TRUE(got.count(species)) << "species missing from the detail file";
    // In the silver water nearly all silver and sulfide are AgHS. Free silver and free sulfide are
    // then the small differences of two nearly equal totals, which the organic calculation resolves
    // only to its convergence test (1e-4 of each total): about 4 % for them and their complexes.
    const bool silverSulfideBalance =
        metal == "Ag" && species != "AgHS" &&
        (species.rfind("Ag", 0) == 0 || species == "S" || species == "HS" || species == "H2S");
    EXPECT_NEAR(got.at(species), conc, (silverSulfideBalance ? 0.05 : 0.005) * conc);
  }
}

INSTANTIATE_TEST_SUITE_P(Waters, ReferenceSpeciation, testing::ValuesIn(ReferenceWaters()),
                         WaterName);

}  // namespace
