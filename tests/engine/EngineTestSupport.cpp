/*
 * Implements the engine test helpers: waiting while serving main-thread messages, recording
 * OnTerminate events under a lock, and adding one conversion task.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include "engine/TaskOptions.h"
#include "engine/support/MainThread.h"

namespace quadrel::test {

// done() is checked before each wait of up to 5 ms, so the deadline only matters while it is still
// false. After success, messages already queued are processed before returning.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(5));
  }
  ProcessPendingMessages();
  return true;
}

void TerminateRecorder::Attach(TCustomFFmpegEngine& engine,
                               std::function<void(TCustomFFmpegEngine&, const TTerminateInfo&)> extra) {
  // The handler captures this, so the recorder must outlive the engine's use of OnTerminate.
  engine.OnTerminate = [this, extra](TCustomFFmpegEngine& sender, const TTerminateInfo& info) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(info);
      threads_.push_back(std::this_thread::get_id());
    }
    if (extra) extra(sender, info);
  };
}

std::vector<TTerminateInfo> TerminateRecorder::Events() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

std::vector<std::thread::id> TerminateRecorder::Threads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return threads_;
}

bool TerminateRecorder::FinalSeen() const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& e : events_) {
    // A task index of -1 marks the engine's final event.
    if (e.TaskIndex == -1) return true;
  }
  return false;
}

bool TerminateRecorder::WaitFinal(std::chrono::milliseconds timeout) const {
  return PumpUntil([this] { return FinalSeen(); }, timeout);
}

int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output,
                      const TOutputOptions& options) {
  const int32_t index = engine.AddTask(input);
  EXPECT_GE(index, 0) << input << ": " << engine.LastErrorText();
  // When AddTask fails, SetOutputFile is not attempted. When SetOutputFile fails, the added task
  // stays in the engine.
  if (index < 0) return -1;
  const bool opened = engine.SetOutputFile(index, output, options);
  EXPECT_TRUE(opened) << output << ": " << engine.LastErrorText();
  return opened ? index : -1;
}

int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output) {
  return AddConversion(engine, input, output, QuickAviOptions());
}

TOutputOptions QuickAviOptions(bool customHook) {
  TOutputOptions options;
  options.VideoCodec = "mpeg4";
  options.AudioCodec = "mp2";
  options.CustomHook = customHook;
  return options;
}

}  // namespace quadrel::test
