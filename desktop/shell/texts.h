// The main window's own words: captions, menu items, tooltips, status texts, questions, file
// dialog titles and filters, help context numbers, and the About and Support boxes. Tests
// compare with these constants, so a text is changed here and nowhere else.
#pragma once

#include <array>

namespace vesk::shell::texts {

// Caption: the program's title, the mode and the sheet file name.
inline constexpr const char* ResearchModeCaption = " - Research Mode: ";

// Menus. The same "&Save" caption stands for Save and Save As, as users of the program know it.
inline constexpr const char* MenuFile = "&File";
inline constexpr const char* MenuNew = "&New";
inline constexpr const char* MenuOpen = "&Open";
inline constexpr const char* MenuSave = "&Save";
inline constexpr const char* MenuSaveAs = "&Save As";
inline constexpr const char* MenuQuit = "&Quit";
inline constexpr const char* MenuEdit = "&Edit";
inline constexpr const char* MenuUndo = "&Undo";
inline constexpr const char* MenuRedo = "&Redo";
inline constexpr const char* MenuCopy = "&Copy";
inline constexpr const char* MenuCut = "&Cut";
inline constexpr const char* MenuPaste = "&Paste";
inline constexpr const char* MenuDelete = "&Delete";
inline constexpr const char* MenuView = "&View";
inline constexpr const char* MenuAnalytical = "&Analytical Criteria";
inline constexpr const char* MenuProbabilistic = "&Probabilistic Criteria";
inline constexpr const char* MenuResearch = "&Research Mode";
inline constexpr const char* MenuInputs = "&Inputs";
inline constexpr const char* MenuSetUnits = "Set Units";
inline constexpr const char* MenuInorganicCarbon = "Inorganic Carbon";
inline constexpr const char* MenuHelp = "&Help";
inline constexpr const char* MenuContents = "&Contents...";
inline constexpr const char* MenuIndex = "&Index";
inline constexpr const char* MenuSearch = "&Search...";
inline constexpr const char* MenuSupport = "&Support";
inline constexpr const char* MenuAbout = "&About VESK";

inline constexpr const char* ShortcutNew = "Ctrl+N";
inline constexpr const char* ShortcutOpen = "Ctrl+O";
inline constexpr const char* ShortcutSave = "Ctrl+S";
inline constexpr const char* ShortcutSaveAs = "Ctrl+A";
inline constexpr const char* ShortcutQuit = "Ctrl+Q";
inline constexpr const char* ShortcutCopy = "Ctrl+C";
inline constexpr const char* ShortcutCut = "Ctrl+X";
inline constexpr const char* ShortcutPaste = "Ctrl+V";
inline constexpr const char* ShortcutDelete = "Del";

// The toolbar: object name, picture name, tooltip, status text and help topic of each button.
struct ToolButtonText {
  const char* Name;
  const char* Picture;
  const char* Tooltip;
  const char* Status;
  int HelpTopic;
};
inline constexpr std::array<ToolButtonText, 7> ToolButtons = {{
    {"tbOpen", "open", "Open VESK File", "Open a new file.", 10102},
    {"tbSave", "save", "Save VESK File", "Save this file.", 10103},
    {"tbSelect", "select", "Select Metal and Organism", "Select metal and organism.", 10104},
    {"tbMode", "mode", "Select VESK Prediction Mode",
     "Toggle between LC50 prediction mode or speciation mode", 10105},
    {"tbCheck", "check", "Check VESK Input Parameters", "Check input chemistry.", 10106},
    {"tbRun", "run", "Run VESK", "Run the model.", 10107},
    {"tbHelp", "help", "Help", "Help.", 10108},
}};
enum ToolButtonIndex { TbOpen, TbSave, TbSelect, TbMode, TbCheck, TbRun, TbHelp };
// Picture name endings: normal, mouse over, pressed.
inline constexpr const char* PictureOff = "_off";
inline constexpr const char* PictureUp = "_up";
inline constexpr const char* PictureDown = "_dn";

// Status texts of the other controls; the bare window surface clears the status line.
inline constexpr const char* StatusDescription = "Description of this VESK file.";
inline constexpr const char* StatusEditBox = "Edit current spreadsheet cell.";
inline constexpr const char* StatusSheet = "Input chemistry";
inline constexpr const char* StatusSelections = "Displays current selections.";

// The "Current Selections" box.
inline constexpr const char* SelectionsBoxTitle = "Current Selections";
inline constexpr const char* ToxicityModeLabel = "Prediction Mode: Toxicity";
inline constexpr const char* SpeciationModeLabel = "Prediction Mode: Speciation";

// Help context numbers.
inline constexpr int HelpWindow = 10301;
inline constexpr int HelpSheet = 10302;
inline constexpr int HelpEditBox = 10303;
inline constexpr int HelpDescription = 10304;
inline constexpr int HelpSelections = 10305;
inline constexpr int HelpStatusBox = 10306;
inline constexpr int HelpToolbarBox = 10201;
// Topics of the sheet's parameter columns, shown for a click on rows 0 to 2.
inline constexpr int HelpTemperature = 10307;
inline constexpr int HelpPH = 10308;
inline constexpr int HelpOrganicCarbon = 10309;  // DOC and its humic fraction
inline constexpr int HelpMetal = 10310;
inline constexpr int HelpCations = 10311;  // Ca, Mg, Na, K
inline constexpr int HelpAnions = 10312;   // SO4, Cl
inline constexpr int HelpInorganicCarbon = 10313;
inline constexpr int HelpSulfide = 10314;

// File commands.
inline constexpr const char* NewQuestion = "Save the current file before starting new file?";
inline constexpr const char* OpenQuestion = "Save the present file before opening another file?";
inline constexpr const char* QuitQuestion = "Save the file before quitting?";
inline constexpr const char* OpenDialogTitle = "Select VESK datafile to open:";
inline constexpr const char* SaveDialogTitle = "Save VESK datafile as:";
inline constexpr const char* SheetFileFilter = "All Files (*.*);;VESK Input Files (*.vesk)";
inline constexpr const char* SheetFileSelectedFilter = "VESK Input Files (*.vesk)";
inline constexpr const char* SheetFileSuffix = ".vesk";
inline constexpr const char* SaveFailedPrefix = "The file was not saved.\n";
inline constexpr const char* OpenFailedPrefix = "The file was not opened.\n";
inline constexpr const char* UserParameterFileTitle = "Choose User-Selected Parameter File:";
inline constexpr const char* ParameterFileFilter = "All Files (*.*);;VESK Parameter Files (*.dat)";
inline constexpr const char* ParameterFileSelectedFilter = "VESK Parameter Files (*.dat)";

// About and Support boxes. The web address and the two contacts are settings of this build.
inline constexpr const char* AboutTitle = "About VESK Windows Interface";
inline constexpr const char* WebAddress = "https://vesk.example.org";
inline constexpr const char* AboutText =
    "\nThe Vesk\nWindows Interface, Version 2.0.0\n\n\n"
    "Additional information including support details\n"
    "can be found in the User's Guide or online at:\n\n"
    "          https://vesk.example.org";
// Added to the About box when the program's folder does not take files: %1 the user's folder,
// %2 its sheet folder.
inline constexpr const char* AboutUserFolder =
    "\n\n"
    "Your files are kept in your own folder:\n"
    "          %1\n"
    "the sheet files and the examples in:\n"
    "          %2";
inline constexpr const char* SupportText =
    "For questions or problems, including bug reports, relating to the use and\n"
    "the application of the Vesk or the VESK Windows\n"
    "Interface, please contact either:\n"
    "\n"
    "    VESK Support Desk\n"
    "    Example Water Research Group\n"
    "    1 Example Street\n"
    "    Exampletown, EX 00000\n"
    "    Phone: +00 000 000 0000\n"
    "    E-mail: support@vesk.example.org\n"
    "\n"
    "  or:\n"
    "\n"
    "    VESK Model Development\n"
    "    Example Aquatic Toxicology Laboratory\n"
    "    2 Example Road\n"
    "    Sampleville, EX 00001\n"
    "    Phone: +00 000 000 0001\n"
    "    E-mail: models@vesk.example.org";

// The placeholder help viewer's words until the user guide is built.
inline constexpr const char* HelpTopicPrefix = "Help topic ";

}  // namespace vesk::shell::texts
