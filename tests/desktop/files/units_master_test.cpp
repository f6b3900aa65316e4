#include "files/units_master.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support.h"

namespace vesk::files {
namespace {

using sheet::UnitsMaster;

// Wraps the text in a stream so each case can feed the reader without a file on disk.
UnitsMaster Read(const std::string& text) {
  std::istringstream in(text);
  return ReadUnitsMaster(in);
}

TEST(UnitsMasterFile, ShippedFileGivesTheComponentsAndUnitsTheSheetNeeds) {
  // Reads the data file from the source tree, so this fails if the shipped file and the reader
  // stop agreeing.
  const UnitsMaster units = ReadUnitsMasterFile(test::SourcePath("data/Units_Master.prn"));

  const sheet::UnitComponent* ca = sheet::FindUnitComponent(units, "Ca");
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->LongName, "Calcium");
  EXPECT_DOUBLE_EQ(ca->MolarMass, 40.078);
  EXPECT_EQ(ca->Group, 4);
  EXPECT_EQ(ca->DefaultUnit, "mg/L");

  // Looks in group 4, the group read for calcium just above; that mg/L record has factor 1000 and
  // its molar-mass flag set.
  const sheet::UnitRecord* mgPerL = sheet::FindUnitRecord(units, 4, "mg/L");
  ASSERT_NE(mgPerL, nullptr);
  EXPECT_DOUBLE_EQ(mgPerL->Factor, 1000);
  EXPECT_TRUE(mgPerL->TimesMolarMass);

  // The degree sign is byte B0 in the file and two bytes of UTF-8 in memory.
  const sheet::UnitComponent* temp = sheet::FindUnitComponent(units, "Temp.");
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->DefaultUnit,
            "\xC2\xB0"
            "C");
  // All three temperature units are looked up in group 0, the group that applies before any
  // group-number line, and each is compared in its UTF-8 form.
  for (const char* unit : {"\xC2\xB0"
                           "C",
                           "\xC2\xB0"
                           "F",
                           "\xC2\xB0"
                           "K"})
    EXPECT_NE(sheet::FindUnitRecord(units, 0, unit), nullptr) << unit;

  // Every unit name the conversions refer to exists in the group of its component.
  const struct {
    const char* component;
    const char* unit;
  } named[] = {
      {"Cu", "mol/L"},
      {"Cu", "mmol/L"},
      {"Cu", "umol/L"},
      {"Cu", "ug/L"},
      {"Cu", "g/L"},
      {"HA", "fraction"},
      {"HA", "%"},
      {"H", "pH"},
      {"DOC", "mg C/L"},
      {"DOC", "mmol C/L"},
      {"Alkalinity", "mg/L CaCO3"},
      {"Alkalinity", "meq/L"},
      {"DIC", "mg C/L"},
      {"DIC", "mmol C/L"},
      {"DIC", "mg HCO3/L"},
      {"DIC", "mol/L"},
      {"LA50", "nmol/g wet"},
  };
  // Finds the component first so the unit is searched in that component's own group rather than a
  // fixed one; the ASSERT stops the case before a null component is used.
  for (const auto& n : named) {
    const sheet::UnitComponent* c = sheet::FindUnitComponent(units, n.component);
    ASSERT_NE(c, nullptr) << n.component;
    EXPECT_NE(sheet::FindUnitRecord(units, c->Group, n.unit), nullptr)
        << n.component << " " << n.unit;
  }

  // The last group is closed by the end mark: nothing beyond it, nothing of it lost.
  EXPECT_EQ(units.Units.back().Group, 8);
  EXPECT_EQ(units.Units.back().Name, "nmol/g wet");
}

TEST(UnitsMasterFile, MissingFileGivesEmptyTables) {
  // The fresh folder holds no units file, so the read must come back with both tables empty.
  const UnitsMaster units = ReadUnitsMasterFile(test::FreshFolder("units") / "Units_Master.prn");
  EXPECT_TRUE(units.Components.empty());
  EXPECT_TRUE(units.Units.empty());
}

// A small file in both line-end styles: quoted items with commas and blanks, unquoted items
// with blanks around them, a group number on a line of its own.
TEST(UnitsMasterFile, ItemsAreSplitAtCommasAndLineEndsButNotInsideQuotes) {
  // The same text is run once with LF and once with CR LF, so a carriage return left on the last
  // item of a line would show as a wrong unit name or flag.
  for (const char* eol : {"\r\n", "\n"}) {
    // The title line holds a comma but is skipped whole; the degree unit falls in group 0 because
    // it comes before the line "1", which starts group 1.
    std::string text =
        "title, with a comma\n"
        "\"Ca\",\"Calcium, dissolved\",40.078,1,\"mg/L\"\n"
        "  Temp. , Temperature ,0,0,\xB0"
        "C\n"
        "/*\n"
        "ignored\nignored\nignored, too\n"
        "\"\xB0"
        "C\",1,\"N\"\n"
        "1\n"
        "\"mol/L\",1,\"N\"\n"
        "\"mg/L\", 1000 ,\"Y\"\n"
        "/*\n";
    std::string withEol;
    // Replaces every LF with the chosen line end, since the text above is written with LF only.
    for (char c : text) {
      if (c == '\n')
        withEol += eol;
      else
        withEol += c;
    }
    const UnitsMaster units = Read(withEol);
    SCOPED_TRACE(std::string(eol) == "\n" ? "LF" : "CR LF");
    ASSERT_EQ(units.Components.size(), 2u);
    EXPECT_EQ(units.Components[0].LongName, "Calcium, dissolved");
    EXPECT_EQ(units.Components[0].Group, 1);
    // Blanks around unquoted items are dropped: " Temp. " reads as "Temp." and " Temperature " as
    // "Temperature".
    EXPECT_EQ(units.Components[1].Name, "Temp.");
    EXPECT_EQ(units.Components[1].LongName, "Temperature");
    EXPECT_EQ(units.Components[1].DefaultUnit,
              "\xC2\xB0"
              "C");
    // Three units: one in group 0 and two in group 1, so index 1 is mol/L with "N" read as false
    // and index 2 is mg/L with " 1000 " read as 1000 and "Y" as true.
    ASSERT_EQ(units.Units.size(), 3u);
    EXPECT_EQ(units.Units[0].Group, 0);
    EXPECT_EQ(units.Units[0].Name,
              "\xC2\xB0"
              "C");
    EXPECT_EQ(units.Units[2].Group, 1);
    EXPECT_EQ(units.Units[2].Name, "mg/L");
    EXPECT_DOUBLE_EQ(units.Units[2].Factor, 1000);
    EXPECT_TRUE(units.Units[2].TimesMolarMass);
    EXPECT_FALSE(units.Units[1].TimesMolarMass);
  }
}

TEST(UnitsMasterFile, FileThatEndsEarlyKeepsWhatWasRead) {
  const std::string head = "title\n\"Ca\",\"Calcium\",40.078,1,\"mg/L\"\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t components;
    std::size_t units;
  } cases[] = {
      {"inside a component record", head + "\"Mg\",\"Magnesium\",24.305", 1, 0},
      {"before the end of the components", head, 1, 0},
      {"inside the ignored lines", head + "/*\nignored\n", 1, 0},
      {"inside the first group", head + "/*\na\nb\nc\n\"x\",1,\"N\"\n\"y\",2", 1, 1},
      {"before the last group is closed",
       head + "/*\na\nb\nc\n\"x\",1,\"N\"\n1\n\"mol/L\",1,\"N\"\n", 1, 2},
      {"with the last group closed early by the end mark",
       head + "/*\na\nb\nc\n\"x\",1,\"N\"\n/*\n\"mol/L\",1,\"N\"\n", 1, 1},
  };
  for (const auto& c : cases) {
    const UnitsMaster units = Read(c.text);
    EXPECT_EQ(units.Components.size(), c.components) << c.name;
    EXPECT_EQ(units.Units.size(), c.units) << c.name;
  }
}

TEST(UnitsMasterFile, TablesHoldAtMostAThousandRecordsEach) {
  std::string text = "title\n";
  // Writes 1005 components and 1005 units, five more than the cap in each table.
  for (int i = 0; i < 1005; ++i) text += "\"C" + std::to_string(i) + "\",\"long\",1,0,\"u\"\n";
  text += "/*\na\nb\nc\n";
  for (int i = 0; i < 1005; ++i) text += "\"u" + std::to_string(i) + "\",1,\"N\"\n";
  text += "/*\n";
  const UnitsMaster units = Read(text);
  // The records past the cap are the ones dropped, so the last kept names are C999 and u999, the
  // thousandth record of each (indices 0 to 999).
  ASSERT_EQ(units.Components.size(), sheet::MaxUnitRecords);
  EXPECT_EQ(units.Components.back().Name, "C999");
  ASSERT_EQ(units.Units.size(), sheet::MaxUnitRecords);
  EXPECT_EQ(units.Units.back().Name, "u999");
}

}  // namespace
}  // namespace vesk::files
