// The selection window "ResOptions": the organism and the metal of the simulation, or a
// parameter file of the user's own. The change itself (parameter file, lost columns, LA50
// column, labels) is files::ChangeSelection; the window shows the options and forwards "Ok".
#pragma once

#include <QDialog>
#include <QString>

#include "sheet/document.h"

class QAbstractButton;
class QButtonGroup;

namespace vesk::shell {

class HelpViewer;
class Prompter;
struct ShellState;

inline constexpr const char* SelectionWindowName = "ResOptions";
inline constexpr int SelectionWindowWidthTwips = 5175;
inline constexpr int SelectionWindowHeightTwips = 4095;
inline constexpr int SelectionHelpContext = 10104;
inline constexpr int LostColumnsHelpContext = 1000;
inline constexpr const char* SelectionBoxTitle = "Select Organism and Metal for VESK Simulation";
inline constexpr const char* OrganismHeading = "Organism";
inline constexpr const char* UserSelectedText = "User Selected";

class SelectionWindow : public QDialog {
  Q_OBJECT
 public:
  // `shell` gives the selection (shell.App) and the Model folder and units master file.
  SelectionWindow(ShellState& shell, sheet::SheetDocument& doc, Prompter& prompter,
                  HelpViewer* help, QWidget* parent = nullptr);

  // The option "Ok" applies: 6 x metal + organism (0..23) or 24 for "User Selected"; 0 until
  // an option is clicked.
  int choice() const { return choice_; }
  // The option button of a choice (null for none).
  QAbstractButton* optionButton(int choice) const;

 signals:
  // The selection changed: the "Current Selections" labels and the sheet's columns follow.
  void selectionChanged(const QString& metalLabel, const QString& organismLabel);

 public slots:
  void accept() override;  // "Ok"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ShellState& shell_;
  sheet::SheetDocument& doc_;
  Prompter& prompter_;
  HelpViewer* help_;
  int choice_ = 0;
  QButtonGroup* options_ = nullptr;
};

}  // namespace vesk::shell
