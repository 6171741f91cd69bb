#pragma once
// What the reading thread does when a read fails. A damaged stretch in the middle of
// a file makes the demultiplexer answer with an error while it moves past it: reading
// goes on after a pause, so the rest of the file plays. The end of the file, a byte
// reader in error, or an error that keeps coming without the reader moving on ends the
// input instead, and what was read plays to its end.
#include <cstdint>

namespace quadrel {

enum class ReadFailure {
  Wait,   // nothing to read yet: try again shortly, no message
  Retry,  // a damaged stretch: report it once, try again after a pause
  End,    // the input is over
};

// Retries of an error that leaves the reader where it was, before the input counts as ended.
inline constexpr int kReadRetriesInPlace = 10;

class ReadErrorTracker {
 public:
  // result: what the read answered (< 0); position: the byte reader's position after it.
  ReadFailure Classify(int result, bool readerAtEnd, bool readerInError, int64_t position);
  // A packet was read: errors from here on are counted afresh.
  void Reset() { retriesInPlace_ = 0; }

 private:
  int64_t lastPosition_ = -1;
  int retriesInPlace_ = 0;
};

}  // namespace quadrel
