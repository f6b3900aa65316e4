// A help viewer for widget tests: it records the topics asked for (contents, index and search
// as -1, -2 and -3) and how often the help windows were closed.
#pragma once

#include <vector>

#include "shell/help.h"

namespace vesk::test {

class RecordingHelp : public shell::HelpViewer {
 public:
  void showTopic(int contextNumber) override { Topics.push_back(contextNumber); }
  void showContents() override { Topics.push_back(-1); }
  void showIndex() override { Topics.push_back(-2); }
  void showSearch() override { Topics.push_back(-3); }
  void closeAll() override { ++Closed; }
  std::vector<int> Topics;
  int Closed = 0;
};

}  // namespace vesk::test
