// The help of the desktop as the window sees it: topics by context number, and the contents,
// index and search of the user guide. The window holds one HelpViewer; until the user guide
// is built, the placeholder viewer tells the number of the topic asked for.
#pragma once

#include <QString>

class QWidget;

namespace vesk::shell {

class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual void showTopic(int contextNumber) = 0;
  virtual void showContents() = 0;
  virtual void showIndex() = 0;
  virtual void showSearch() = 0;
  virtual void closeAll() = 0;
};

}  // namespace vesk::shell
