#pragma once
// The application-wide error reporter: every error that reaches the event loop
// is shown here, with the application title as caption.
#include <exception>
#include <functional>
#include <string>

namespace quadrel {

class TErrorReporter {
 public:
  // isEngineError tells the conversion engine's errors (shown as warnings) from
  // the others (shown as errors).
  explicit TErrorReporter(std::function<bool(const std::exception&)> isEngineError = {});

  // Shows the error (access violations are not shown).
  void Report(std::exception_ptr error) const;

  // The message as shown: a final "." is added when the text is not empty and its
  // last character sorts after ".".
  static std::string MessageText(const std::string& message);

 private:
  std::function<bool(const std::exception&)> isEngineError_;
};

}  // namespace quadrel
