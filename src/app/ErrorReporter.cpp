/*
 * Turns an exception pointer into one user message: a std::exception's text, or "Unknown error"
 * for anything else, shown as a warning when the injected predicate says engine error, otherwise
 * as an error.
 */
#include "app/ErrorReporter.h"

#include "app/ApplicationTitle.h"
#include "app/Messages.h"

namespace quadrel {

TErrorReporter::TErrorReporter(std::function<bool(const std::exception&)> isEngineError)
    : isEngineError_(std::move(isEngineError)) {}

std::string TErrorReporter::MessageText(const std::string& message) {
  // "Saved" ends in 'd', after '.', so it becomes "Saved."; "Done!" ends in '!', which sorts
  // before '.', and stays as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TErrorReporter::Report(std::exception_ptr error) const {
  if (!error) return;
  MessageKind kind = MessageKind::Error;
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
    if (isEngineError_ && isEngineError_(e)) kind = MessageKind::Warning;
  } catch (...) {
    text = "Unknown error";
  }
  UserMessages().Show(kind, MessageText(text), ApplicationTitle());
}

}  // namespace quadrel
