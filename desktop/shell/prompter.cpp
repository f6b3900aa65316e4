/*
 * Implements the prompter with real Qt dialogs. Each question builds a modal QMessageBox on the
 * stack, runs it and maps the clicked standard button back to an Answer. File choices are handed
 * to QFileDialog's static functions together with a copy of the preselected filter.
 */
#include "prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vesk::shell {

namespace {

// Any button other than Yes, No or Ok, including none at all when the box is closed, reads as
// Cancel.
Answer AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
  }
}

}  // namespace

void DialogPrompter::inform(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

Answer DialogPrompter::askYesNo(QWidget* parent, const QString& title, const QString& text,
                                int helpTopic) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  QPushButton* help = nullptr;
  if (helpTopic != 0) {
    // The Help button shows the topic and leaves the question open, as a help button should.
    help = box.addButton(QMessageBox::Help);
    // Removes the message box's own handling of this button, which would otherwise end exec on a
    // Help press.
    help->disconnect();
    QObject::connect(help, &QPushButton::clicked, &box, [this, helpTopic] {
      // With no ShowHelp installed, the Help button does nothing.
      if (ShowHelp) ShowHelp(helpTopic);
    });
  }
  box.exec();
  return AnswerOf(box.standardButton(box.clickedButton()));
}

Answer DialogPrompter::askYesNoCancel(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  // Escape and the close box then count as Cancel.
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  return AnswerOf(box.standardButton(box.clickedButton()));
}

QString DialogPrompter::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter, const QString& selectedFilter) {
  // A local copy, because QFileDialog writes the filter the user ends on back through the pointer;
  // that choice is not returned to the caller.
  QString chosenFilter = selectedFilter;
  return QFileDialog::getOpenFileName(parent, title, folder, filter, &chosenFilter);
}

QString DialogPrompter::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter, const QString& selectedFilter) {
  QString chosenFilter = selectedFilter;
  return QFileDialog::getSaveFileName(parent, title, folder, filter, &chosenFilter);
}

}  // namespace vesk::shell
