#pragma once
// Helpers of the engine component tests: pumping the main thread while waiting,
// a recorder of termination events, and quick conversions to add.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/FFmpegEngine.h"

namespace quadrel::test {

// Runs main-thread calls until done() or the timeout; returns done().
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Collects OnTerminate events (any thread) in arrival order.
class TerminateRecorder {
 public:
  // Assigns engine.OnTerminate; extra runs after each event is recorded.
  void Attach(TCustomFFmpegEngine& engine,
              std::function<void(TCustomFFmpegEngine&, const TTerminateInfo&)> extra = nullptr);
  std::vector<TTerminateInfo> Events() const;
  std::vector<std::thread::id> Threads() const;
  bool FinalSeen() const;
  // Pumps the main thread until the final event (task index -1) has arrived.
  bool WaitFinal(std::chrono::milliseconds timeout = std::chrono::seconds(120)) const;

 private:
  mutable std::mutex lock_;
  std::vector<TTerminateInfo> events_;
  std::vector<std::thread::id> threads_;
};

// Adds a task input -> output and returns its index (-1 and a test failure when
// either step fails).
int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output,
                      const TOutputOptions& options);
int32_t AddConversion(TCustomFFmpegEngine& engine, const std::string& input, const std::string& output);

// Output options that make a quick, small conversion to AVI.
TOutputOptions QuickAviOptions(bool customHook = false);

}  // namespace quadrel::test
