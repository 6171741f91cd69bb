/*
 * Shows message boxes through the main-thread dispatcher and maps each message kind to a box icon.
 * Only Question boxes get Yes and No buttons, with Yes as the default.
 */
#include "ui/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

bool QtMessages::Show(MessageKind kind, const std::string& text, const std::string& caption) {
  bool yes = false;
  // Boxes belong to the GUI thread; a worker's message waits there.
  RunInMainThread([&] {
    QMessageBox box(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                    kind == MessageKind::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    if (kind == MessageKind::Question) box.setDefaultButton(QMessageBox::Yes);
    // The result is true only when a Question box is answered Yes; the other kinds offer only OK,
    // so they return false.
    yes = box.exec() == QMessageBox::Yes;
  });
  return yes;
}

void QtMessages::Beep() { QApplication::beep(); }

}  // namespace quadrel
