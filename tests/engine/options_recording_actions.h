/*
 * Adapts the engine's option interfaces for tests. RecordingActions answers file counts and input
 * frame rates from public fields that the test sets directly. LogCapture hooks the logger
 * singleton for as long as it lives and keeps each line with its level.
 */
#pragma once
// A task stand-in for the option tests: it records the streams the options add (with
// the codec name pending at that moment) and the engine messages logged meanwhile.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/OptionTable.h"
#include "engine/support/FFLogger.h"

namespace quadrel::test {

class RecordingActions : public TaskOptionActions {
 public:
  explicit RecordingActions(TaskSettings& settings) : settings_(settings) {}

  int InputFileCount() const override { return inputs; }
  int OutputFileCount() const override { return outputs; }
  std::vector<AVRational> InputVideoFrameRates() const override { return inputRates; }
  // Each new stream records its kind and the codec name pending at that moment. The pending
  // settings of that kind are then cleared, so the next stream of the same kind starts blank.
  void NewStream(AVMediaType kind) override {
    streams.emplace_back(kind, settings_.pending.Kind(kind)->codecName);
    settings_.pending.ClearAfterStream(kind);
  }

  int inputs = 0;
  int outputs = 0;
  std::vector<AVRational> inputRates;
  std::vector<std::pair<AVMediaType, std::string>> streams;

 private:
  // This is only a reference, so the TaskSettings must outlive this object.
  TaskSettings& settings_;
};

// Collects the logger's lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    TFFLogger& logger = TFFLogger::Instance();
    // Events arrive on the logging thread rather than the main thread, which is why lines_ is
    // guarded by lock_.
    logger.SetTriggerEventInMainThread(false);
    // The verbose level keeps verbose lines as well as info, warning and error lines.
    logger.SetLogLevel(llVerbose);
    logger.SetOnLog([this](TFFLogger*, uint32_t, TLogLevel level, const std::string& text) {
      std::lock_guard<std::mutex> guard(lock_);
      lines_.emplace_back(level, text);
    });
  }
  // Detaches the callback and puts the level back to llInfo, which also undoes any level that a
  // test's options changed.
  ~LogCapture() {
    TFFLogger::Instance().SetOnLog(nullptr);
    TFFLogger::Instance().SetLogLevel(llInfo);
  }
  // A line matches only when both its level and its whole text are equal.
  bool Has(TLogLevel level, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& line : lines_)
      if (line.first == level && line.second == text) return true;
    return false;
  }
  std::vector<std::string> Lines(TLogLevel level) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> found;
    for (const auto& line : lines_)
      if (line.first == level) found.push_back(line.second);
    return found;
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<TLogLevel, std::string>> lines_;
};

}  // namespace quadrel::test
