#pragma once
// The desktop application object: every error that reaches the event loop goes
// to the application-wide error reporter instead of ending the program.
#include <QApplication>

#include "app/ErrorReporter.h"

namespace quadrel {

class QuadrelApplication final : public QApplication {
 public:
  QuadrelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  const TErrorReporter& Reporter() const { return reporter_; }

 private:
  TErrorReporter reporter_;
};

// True for the conversion engine's errors (shown with the warning icon).
bool IsEngineError(const std::exception& error);

}  // namespace quadrel
