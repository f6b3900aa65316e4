// The progress window `PopUpBox`: a small tool window over the main window while the engine
// runs, with one line of text (`Label1`), a progress bar moved by the engine's "Obs k of N"
// lines and a Cancel button.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vesk::shell {

inline constexpr const char* PopUpDefaultText = "Generating VESK inputs....";
inline constexpr const char* CancelCaption = "Cancel";

class PopUpBox : public QDialog {
  Q_OBJECT

 public:
  explicit PopUpBox(QWidget* owner);

  void setText(const QString& text);
  QString text() const;
  // Observation k of n done or under way; n of 0 shows a busy bar.
  void setProgress(int observation, int count);
  // Shows the window centred on its owner without blocking.
  void showCentred();

 signals:
  void cancelRequested();

 protected:
  void reject() override;  // Escape and the close box ask to cancel too

 private:
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace vesk::shell
