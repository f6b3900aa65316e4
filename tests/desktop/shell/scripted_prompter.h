// A Prompter for tests: every question must be expected, in order, with its answer; a question
// nobody expected fails the test. Messages and questions are recorded for checks.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <vector>

#include "shell/prompter.h"

namespace vesk::test {

class ScriptedPrompter : public shell::Prompter {
 public:
  struct Prompt {
    QString Kind;  // "inform", "yesno", "yesnocancel", "open", "save"
    QString Title;
    QString Text;
    int HelpTopic = 0;
    QString Folder{};  // file dialogs: the folder (or folder and name) they open at
  };

  // Queue an answer: for questions an Answer, for file dialogs a path ("" cancels).
  void expectAnswer(shell::Answer answer) { answers_.push_back({answer, {}}); }
  void expectFile(const QString& path) { answers_.push_back({shell::Answer::Ok, path}); }
  bool allAnswered() const { return answers_.empty(); }

  std::vector<Prompt> Prompts;  // everything shown, in order
  std::vector<QString> Informed() const {
    std::vector<QString> out;
    for (const auto& p : Prompts)
      if (p.Kind == "inform") out.push_back(p.Text);
    return out;
  }

  void inform(QWidget*, const QString& title, const QString& text) override {
    Prompts.push_back({"inform", title, text});
  }
  shell::Answer askYesNo(QWidget*, const QString& title, const QString& text,
                         int helpTopic) override {
    Prompts.push_back({"yesno", title, text, helpTopic});
    return next(text).first;
  }
  shell::Answer askYesNoCancel(QWidget*, const QString& title, const QString& text) override {
    Prompts.push_back({"yesnocancel", title, text});
    return next(text).first;
  }
  QString openFileName(QWidget*, const QString& title, const QString& folder, const QString&,
                       const QString&) override {
    Prompts.push_back({"open", title, {}, 0, folder});
    return next(title).second;
  }
  QString saveFileName(QWidget*, const QString& title, const QString& folder, const QString&,
                       const QString&) override {
    Prompts.push_back({"save", title, {}, 0, folder});
    return next(title).second;
  }

 private:
  std::pair<shell::Answer, QString> next(const QString& what) {
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected prompt: " << what.toStdString();
      return {shell::Answer::Cancel, {}};
    }
    auto a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<std::pair<shell::Answer, QString>> answers_;
};

}  // namespace vesk::test
