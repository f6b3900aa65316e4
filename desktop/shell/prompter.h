// Every question, message and file dialog of the desktop goes through a Prompter, so that the
// window's rules can be driven without a person: the real one shows Qt dialogs, tests install a
// scripted one that answers from a queue.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vesk::shell {

enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message box with an OK button.
  virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question with Yes and No (and a Help button showing `helpTopic` when it is not 0).
  virtual Answer askYesNo(QWidget* parent, const QString& title, const QString& text,
                          int helpTopic = 0) = 0;
  // A question with Yes, No and Cancel.
  virtual Answer askYesNoCancel(QWidget* parent, const QString& title, const QString& text) = 0;
  // File dialogs; an empty string when the user cancels. `filter` is a Qt filter list
  // ("VESK Input Files (*.vesk);;All Files (*.*)") and `selectedFilter` the preselected entry.
  virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter, const QString& selectedFilter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& filter, const QString& selectedFilter) = 0;
};

// The Prompter of the running program: modal Qt message boxes with a question icon for
// questions, and Qt file dialogs.
class DialogPrompter : public Prompter {
 public:
  void inform(QWidget* parent, const QString& title, const QString& text) override;
  Answer askYesNo(QWidget* parent, const QString& title, const QString& text,
                  int helpTopic) override;
  Answer askYesNoCancel(QWidget* parent, const QString& title, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter, const QString& selectedFilter) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter, const QString& selectedFilter) override;
  // Shows a help topic when a question's Help button is pressed.
  std::function<void(int)> ShowHelp;
};

}  // namespace vesk::shell
