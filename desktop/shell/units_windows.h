// The units window "SetUnits" and the inorganic carbon option window "SetDICInp". Both only
// show the sheet's unit rules (sheet/unit_conversion.h) and forward the user's clicks; the
// conversion question goes through the Prompter.
//
// The menu's "Set Units" opens SetUnitsWindow with openFromMenu(); "Inorganic Carbon" opens
// CarbonOptionWindow, whose "Ok" opens a SetUnitsWindow on the carbon column when the option
// changes (announced by unitsWindowOpened). Either way the units window ends the operation and
// emits sheetChanged() so that the main window refreshes its view of the document.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "sheet/document.h"
#include "sheet/unit_conversion.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vesk::shell {

class HelpViewer;
class Prompter;

// Records one undoable step: its name and the document as it was before the step.
using UndoRecorder = std::function<void(const QString& text, const sheet::SheetDocument& before)>;

// Window sizes are given in twips, 15 to the pixel.
inline constexpr int TwipsPerPixel = 15;
inline constexpr int PixelsOfTwips(int twips) {
  return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// Fixes a window at its size in twips, or at the size its controls need when the desktop's
// font would cut their texts at that size.
void FitFixedSize(QWidget* window, int widthTwips, int heightTwips);

// Unmarks every option of a group: windows of options open with none marked.
void UnmarkOptions(QButtonGroup* group);

inline constexpr const char* UnitsWindowName = "SetUnits";
inline constexpr const char* CarbonWindowName = "SetDICInp";
inline constexpr int UnitsWindowWidthTwips = 4575;
inline constexpr int UnitsWindowHeightTwips = 4845;
inline constexpr int CarbonWindowWidthTwips = 4575;
inline constexpr int CarbonWindowHeightTwips = 3510;
inline constexpr const char* OkButtonText = "Ok";
inline constexpr const char* CancelButtonText = "Cancel";
inline constexpr const char* HelpButtonText = "Help";
// Names of the undo steps the windows record.
inline constexpr const char* UnitsUndoText = "Set Units";
inline constexpr const char* CarbonUndoText = "Inorganic Carbon";

// Whether two documents differ in what the units windows can change: cell texts and numbers,
// headings, units, factors and range limits, and the carbon option.
bool UnitsStateDiffers(const sheet::SheetDocument& a, const sheet::SheetDocument& b);

class SetUnitsWindow : public QDialog {
  Q_OBJECT
 public:
  SetUnitsWindow(sheet::SheetDocument& doc, Prompter& prompter, HelpViewer* help,
                 QWidget* parent = nullptr);

  // Opened from the menu: the window's own copy of the units master file at `unitsMasterPath`
  // (the document's tables when the path is empty). Show it afterwards (exec, open or show).
  void openFromMenu(const std::filesystem::path& unitsMasterPath = {});
  // Opened after a change of carbon option, on the dialog ShowCarbonUnits gave; `before` is
  // the document before the option changed, for the undo step.
  void openForCarbon(const sheet::UnitsDialog& dialog, const sheet::SheetDocument& before);

  void setUndoRecorder(UndoRecorder recorder) { recorder_ = std::move(recorder); }

  const sheet::UnitsDialog& dialogState() const { return dialog_; }
  QString boxTitle() const;
  QListWidget* componentList() const { return components_; }
  QListWidget* unitList() const { return units_; }

 signals:
  // The window has ended and the document may have changed: redraw the sheet.
  void sheetChanged();

 public slots:
  void accept() override;  // "Ok"
  void reject() override;  // "Cancel", Escape and the close box

 private:
  void load(const sheet::UnitsDialog& dialog, const sheet::SheetDocument& before,
            const char* undoText);
  void showEntry(int entry);
  void chooseUnit(int row);
  void showHelp();

  sheet::SheetDocument& doc_;
  Prompter& prompter_;
  HelpViewer* help_;
  UndoRecorder recorder_;
  sheet::UnitsDialog dialog_;
  std::optional<sheet::SheetDocument> before_;
  const char* undoText_ = UnitsUndoText;
  bool filling_ = false;  // the units list is being filled, not clicked

  QGroupBox* box_ = nullptr;
  QListWidget* components_ = nullptr;
  QListWidget* units_ = nullptr;
};

class CarbonOptionWindow : public QDialog {
  Q_OBJECT
 public:
  CarbonOptionWindow(sheet::SheetDocument& doc, Prompter& prompter, HelpViewer* help,
                     QWidget* parent = nullptr);

  void setUndoRecorder(UndoRecorder recorder) { recorder_ = std::move(recorder); }

  // The option "Ok" applies: 0 until an option is clicked.
  int choice() const { return choice_; }
  QRadioButton* optionButton(int option) const;
  // The units window the last "Ok" opened (deleted when it closes).
  SetUnitsWindow* unitsWindow() const { return unitsWindow_; }

 signals:
  // "Ok" changed the option and opened the units window on the carbon column, window-modal
  // over this window's parent; connect to its sheetChanged() to follow the end of the change.
  void unitsWindowOpened(vesk::shell::SetUnitsWindow* window);

 public slots:
  void accept() override;  // "Ok"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  sheet::SheetDocument& doc_;
  Prompter& prompter_;
  HelpViewer* help_;
  UndoRecorder recorder_;
  int choice_ = sheet::InitialCarbonChoice;
  QButtonGroup* options_ = nullptr;
  QPointer<SetUnitsWindow> unitsWindow_;
};

}  // namespace vesk::shell
