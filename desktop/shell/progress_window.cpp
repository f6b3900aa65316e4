/*
 * Builds the non-modal progress tool window: a centred label, a progress bar and a Cancel button
 * stacked vertically. The Cancel button, Escape and the close box all become the one
 * cancelRequested signal, so the owner decides what stopping means. setProgress switches the bar
 * between a busy indicator and a k-of-n display.
 */
#include "progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "sheet/state.h"

namespace vesk::shell {

PopUpBox::PopUpBox(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("PopUpBox");
  setWindowTitle(QString::fromLatin1(sheet::AppTitle));
  setModal(false);
  label_ = new QLabel(QString::fromLatin1(PopUpDefaultText), this);
  label_->setObjectName("Label1");
  label_->setAlignment(Qt::AlignCenter);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgressBar");
  // A range of 0 to 0 makes the bar an indeterminate busy indicator until setProgress supplies a
  // count.
  bar_->setRange(0, 0);
  bar_->setFormat(QStringLiteral("%v of %m"));
  bar_->setTextVisible(true);
  cancel_ = new QPushButton(QString::fromLatin1(CancelCaption), this);
  cancel_->setObjectName("CmdCancel");
  cancel_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(10);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  setFixedWidth(320);
  connect(cancel_, &QPushButton::clicked, this, &PopUpBox::cancelRequested);
}

void PopUpBox::setText(const QString& text) { label_->setText(text); }
QString PopUpBox::text() const { return label_->text(); }

void PopUpBox::setProgress(int observation, int count) {
  if (count <= 0) {
    bar_->setRange(0, 0);
    return;
  }
  bar_->setRange(0, count);
  // Clamped to the count so that, for example, observation 12 of 10 shows a full bar instead of a
  // value outside the range.
  bar_->setValue(std::min(observation, count));
}

void PopUpBox::showCentred() {
  adjustSize();
  if (QWidget* owner = parentWidget()) {
    const QRect frame = owner->frameGeometry();
    move(frame.center() - rect().center());
  }
  show();
  raise();
}

// QDialog::reject is never called, so the window stays up until the owner hides it.
void PopUpBox::reject() { emit cancelRequested(); }

}  // namespace vesk::shell
