/*
 * Checks how parameter file names are parsed and ranked, how a model folder listing is searched
 * for a metal and organism, how a parameter file's component list is read, and how ChangeSelection
 * rewrites the sheet and the application state. FindParameterFile takes a list of names, a folder,
 * and metal and organism indices, and returns the chosen Path plus one not-found message for each
 * failed try. ChangeSelection works through SelectionEnvironment callbacks:
 * ChooseUserParameterFile for a user-selected file, and ConfirmLostColumns before metal columns
 * are dropped. SelectionFixture answers those callbacks and records the questions.
 */
#include "files/parameter_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "files/selection.h"
#include "sheet/text.h"
#include "support.h"

namespace vesk::files {
namespace {

TEST(ParameterFileNames, FieldsRanksAndRefusals) {
  struct Case {
    const char* Name;
    long Rank;  // 0: the name does not follow the rule
  };
  const Case cases[] = {
      {"Cu_Fathead_Minnow_1_1_02.dat", 10102},
      {"cu-fathead-minnow_1_2_01.DAT", 10201},
      {"Cu_Fathead_Minnow_9_9_99.dat", 90999},  // above 32767: must still compete
      {"Cu_Fathead_Minnow_1_1_02abc.dat",
       10102},                               // last field: only its first two characters count
      {"Cu_Fathead_Minnow_1_1_2.dat", 0},    // last field with one character
      {"Cu_Fathead_Minnow_1_0_02.dat", 0},   // a zero number
      {"Cu_Fathead_Minnow__1_1_02.dat", 0},  // two separators in a row
      {"Cu_Fathead_Minnow_1_1.dat", 0},      // five fields
      {"Cu_Fathead_Minnow_1_1_02.txt", 0},
      {"Cu_Fathead_Minnow_1_1_02_draft.dat", 10102},  // a seventh field does not matter
      {"Copper.Fathead.Minnow.2.1.01.dat", 20101},
  };
  for (const auto& c : cases) {
    const auto name = ParseParameterFileName(c.Name);
    if (c.Rank == 0) {
      EXPECT_FALSE(name.has_value()) << c.Name;
    } else {
      ASSERT_TRUE(name.has_value()) << c.Name;
      EXPECT_EQ(name->Rank, c.Rank) << c.Name;
    }
  }
  // The metal is the first two characters of the first field, so "Copper" yields "Co", not "Cu".
  EXPECT_EQ(ParseParameterFileName("Copper.Fathead.Minnow.2.1.01.dat")->Metal, "Co");
}

// Metal 0 with organism 0 is copper with fathead minnow. Of the three copper files, 1_0_02 is
// refused and 1_2_01 (10201) beats 1_1_02 (10102). The two Daphnia files differ only in the case
// of their extension and rank the same, so the first one listed is kept.
TEST(ParameterFileSearch, LargestRankWinsAndTheFirstOfEqualRanksStays) {
  const std::vector<std::string> files = {
      "Cu_Fathead_Minnow_1_1_02.dat", "cu-fathead-minnow_1_2_01.DAT",
      "Cu_Fathead_Minnow_1_0_02.dat", "Ag_Fathead_Minnow_5_1_01.dat",
      "Cu_Daphnia_Magna_1_1_01.dat",  "Cu_Daphnia_Magna_1_1_01.Dat"};
  EXPECT_EQ(FindParameterFile(files, "/m", 0, 0).Path, "/m/cu-fathead-minnow_1_2_01.DAT");
  EXPECT_EQ(FindParameterFile(files, "/m", 0, 2).Path, "/m/Cu_Daphnia_Magna_1_1_01.dat");
  EXPECT_EQ(FindParameterFile(files, "/m", 1, 0).Path, "/m/Ag_Fathead_Minnow_5_1_01.dat");
  // No cadmium rainbow trout file is listed, so the path is empty and one message names the pair,
  // with two blanks after the metal symbol.
  const auto none = FindParameterFile(files, "/m", 2, 1);
  EXPECT_EQ(none.Path, "");
  EXPECT_EQ(none.Messages, std::vector<std::string>{"Cd  Rainbow Trout parameter file not found."});
}

// For zinc with the user-defined organism, each organism tried without a file adds a message:
// seven in all, with fathead minnow tried three times.
TEST(ParameterFileSearch, UserDefinedOrganismTriesSevenOrganismsInTurn) {
  const auto none =
      FindParameterFile({"Cu_Fathead_Minnow_1_1_01.dat"}, "/m", 3, sheet::UserDefinedOrganism);
  EXPECT_EQ(none.Path, "");
  EXPECT_EQ(none.Messages,
            (std::vector<std::string>{"Zn  Fathead Minnow parameter file not found.",
                                      "Zn  Rainbow Trout parameter file not found.",
                                      "Zn  Daphnia Magna parameter file not found.",
                                      "Zn  Daphnia Pulex parameter file not found.",
                                      "Zn  Ceriodaphnia Dubia parameter file not found.",
                                      "Zn  Fathead Minnow parameter file not found.",
                                      "Zn  Fathead Minnow parameter file not found."}));
  // A rainbow trout file ends the search on the second try, so only the message from the failed
  // fathead minnow try remains.
  const auto trout =
      FindParameterFile({"Zn_Rainbow_Trout_1_1_01.dat"}, "/m", 3, sheet::UserDefinedOrganism);
  EXPECT_EQ(trout.Path, "/m/Zn_Rainbow_Trout_1_1_01.dat");
  EXPECT_EQ(trout.Messages.size(), 1u);
}

// FindParameterFile runs for every metal and organism index, including pairs that IsSelectablePair
// rejects. Only selectable pairs must resolve without messages to a file that reads cleanly, names
// the metal's symbol and holds every standard component.
TEST(ParameterFileSearch, EverySelectablePairHasAShippedFile) {
  const auto model = test::SourcePath("data/Model");
  const auto listing = ListFolder(model);
  for (int organism = 0; organism <= 5; ++organism)
    for (int metal = 0; metal <= 3; ++metal) {
      const auto found = FindParameterFile(listing, model, metal, organism);
      if (!IsSelectablePair(organism, metal)) continue;
      ASSERT_FALSE(found.Path.empty()) << metal << "," << organism;
      EXPECT_TRUE(found.Messages.empty()) << metal << "," << organism;
      const auto read = ReadParameterComponentsFile(found.Path);
      ASSERT_TRUE(read.Result.Ok) << read.Result.Error;
      EXPECT_EQ(read.Components.MetalName, sheet::MetalSymbols[static_cast<std::size_t>(metal)]);
      EXPECT_TRUE(sheet::MissingStandardComponents(read.Components).empty()) << found.Path;
    }
  EXPECT_FALSE(IsSelectablePair(4, 1));  // silver with Ceriodaphnia dubia
  EXPECT_FALSE(IsSelectablePair(1, 0));
  EXPECT_TRUE(IsSelectablePair(5, 2));
}

TEST(ParameterComponents, ReadsMetalAndComponentNames) {
  const auto read =
      ReadParameterComponentsFile(test::SourcePath("data/Model/Cu_Fathead_Minnow_1_1_01.dat"));
  ASSERT_TRUE(read.Result.Ok);
  EXPECT_EQ(read.Components.MetalName, "Cu");
  EXPECT_EQ(read.Components.Components, test::DefaultComponents().Components);

  const auto shortFile = ReadParameterComponents(
      "Column model parameter file\r\nx\r\ny\r\n12, 6\r\nName\r\nH, 1\r\n", "p.dat");
  EXPECT_FALSE(shortFile.Result.Ok);
  EXPECT_EQ(shortFile.Result.Error, "\"p.dat\", line 7: the file ends inside its component list");
  const auto badCount = ReadParameterComponents("a\nb\nc\ntwelve, 6\nName\n", "p.dat");
  EXPECT_EQ(badCount.Result.Error,
            "\"p.dat\", line 4: the component count \"twelve\" is not a whole number");
}

// A model folder holding the shipped parameter files, and the answers a user gives.
struct SelectionFixture {
  SelectionEnvironment Env;
  std::vector<std::string> Questions;
  bool ConfirmAnswer = true;
  std::optional<std::string> UserFile;
  // The callbacks capture this, so the fixture must stay where it was built: a copy would still
  // answer and record through the original.
  SelectionFixture() {
    Env.ModelFolder = test::SourcePath("data/Model");
    Env.UnitsMasterPath = test::SourcePath("data/Units_Master.prn");
    Env.ChooseUserParameterFile = [this] { return UserFile; };
    Env.ConfirmLostColumns = [this](const std::string& q) {
      Questions.push_back(q);
      return ConfirmAnswer;
    };
  }
};

TEST(SelectionChange, UserDefinedOrganismBringsTheLA50ColumnAndABuiltInOneRemovesIt) {
  SelectionFixture f;
  sheet::AppState state;
  sheet::SheetDocument doc = test::DefaultDocument(state);
  doc.At(2, 1).Text = "site";

  // The third argument is 6 x metal + organism, so 5 means copper with organism 5, the
  // user-defined one. Choosing it appends the LA50 column at 16 and asks nothing, because no
  // columns are lost.
  auto r = ChangeSelection(doc, state, 6 * 0 + 5, f.Env);  // copper, user defined
  EXPECT_TRUE(r.Changed);
  EXPECT_EQ(doc.LA50Column, 16);
  EXPECT_EQ(doc.LA50Column, doc.LastColumn());
  EXPECT_EQ(r.OrganismLabel, "Organism: User Defined");
  EXPECT_TRUE(f.Questions.empty());

  // Changing the metal asks only about the old metal's columns, and the LA50 column stays because
  // the organism is still user defined.
  r = ChangeSelection(doc, state, 6 * 1 + 5, f.Env);  // silver, user defined: asks for Cu only
  EXPECT_EQ(f.Questions, std::vector<std::string>{"Delete Cu columns?"});
  EXPECT_EQ(doc.LA50Column, 16);
  EXPECT_EQ(r.MetalLabel, "Metal: Silver");

  // A built-in organism drops the LA50 column, keeps other cells such as the site in row 2, and
  // stores the path of the file the search found.
  r = ChangeSelection(doc, state, 6 * 1 + 0, f.Env);  // silver, fathead minnow
  EXPECT_TRUE(r.Changed);
  EXPECT_EQ(doc.LA50Column, 0);
  EXPECT_EQ(doc.ColumnCount(), 16);
  EXPECT_EQ(doc.At(2, 1).Text, "site");
  EXPECT_EQ(state.ParameterFilePath, (f.Env.ModelFolder / "Ag_Fathead_Minnow_1_1_01.dat").string());
}

TEST(SelectionChange, NoKeepsTheSheetAndTheSelection) {
  SelectionFixture f;
  f.ConfirmAnswer = false;
  sheet::AppState state;
  sheet::SheetDocument doc = test::DefaultDocument(state);
  state.ParameterFilePath = "cu.dat";
  // Answering no leaves the metal index, the parameter file path, the metal parameter's name and
  // the metal label all on copper.
  const auto r = ChangeSelection(doc, state, 6 * 1 + 0, f.Env);
  EXPECT_FALSE(r.Changed);
  EXPECT_EQ(f.Questions, std::vector<std::string>{"Delete Cu columns?"});
  EXPECT_EQ(state.MetalIndex, 0);
  EXPECT_EQ(state.ParameterFilePath, "cu.dat");
  EXPECT_EQ(doc.Param(doc.Ids.ParMetal).Name, "Cu");
  EXPECT_EQ(r.MetalLabel, "Metal: Copper");
}

TEST(SelectionChange, UserSelectedFileAndItsCancel) {
  SelectionFixture f;
  sheet::AppState state;
  sheet::SheetDocument doc = test::DefaultDocument(state);
  // Cancelled file dialog: nothing changes, so the next run does not ask for a file again.
  auto r = ChangeSelection(doc, state, UserSelectedChoice, f.Env);
  EXPECT_FALSE(r.Changed);
  EXPECT_EQ(state.MetalIndex, 0);

  // The shipped zinc file switches the metal from copper, so the copper columns must be confirmed,
  // and the path is kept in UserParameterFile.
  f.UserFile = (f.Env.ModelFolder / "Zn_Daphnia_Magna_1_1_01.dat").string();
  r = ChangeSelection(doc, state, UserSelectedChoice, f.Env);
  EXPECT_TRUE(r.Changed);
  EXPECT_EQ(r.MetalLabel, "Metal: Zinc");
  EXPECT_EQ(r.OrganismLabel, "Organism: User Selected");
  EXPECT_EQ(state.UserParameterFile, *f.UserFile);
  EXPECT_EQ(f.Questions, std::vector<std::string>{"Delete Cu columns?"});

  // A file that is not a parameter file for the sheet is refused with its reason.
  const auto dir = test::FreshFolder("selection");
  // This file lists only H and Fe as components, so the standard components the sheet needs are
  // absent.
  std::ofstream(dir / "odd.dat")
      << "Column model parameter file\r\n\r\n\r\n2, 0\r\nName\r\nH, 1\r\nFe, 2\r\n[Metal]: Fe\r\n";
  f.UserFile = (dir / "odd.dat").string();
  r = ChangeSelection(doc, state, UserSelectedChoice, f.Env);
  EXPECT_FALSE(r.Changed);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_NE(r.Messages[0].find("lacks the components DOC, Ca, Mg"), std::string::npos)
      << r.Messages[0];
  // After the refusal, the zinc file chosen earlier stays selected.
  EXPECT_EQ(state.UserParameterFile, (f.Env.ModelFolder / "Zn_Daphnia_Magna_1_1_01.dat").string());
}

}  // namespace
}  // namespace vesk::files
