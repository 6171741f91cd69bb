/*
 * Converts source to output in one engine task with FFV1 video and no audio, calling
 * EngineCustomHook on each frame when the job has effects, then decodes the output. Engine events
 * are served by pumping the main-thread message loop until the engine reports the end of all tasks
 * or two minutes pass. Failures along the way are recorded with EXPECT, and the decode still runs.
 */
#include "HookedConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "edit/EngineCustomHook.h"
#include "engine/FFmpegEngine.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"

namespace quadrel::test {

std::vector<DecodedFrame> ConvertWithEffects(const TlvFilesRecord& job, const std::string& source,
                                             const std::string& output, std::vector<std::string>* log) {
  TFFmpegEngine engine;
  EXPECT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
  EngineCustomHook hook([log](const std::string& m) {
    if (log) log->push_back(m);
  });
  // The hook and the job are captured by reference. Both outlive the engine, which is a local
  // destroyed on return.
  engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) { hook(job, *info); };
  // Written by OnTerminate and read by the wait loop, hence atomic.
  std::atomic<bool> finished{false}, ended{false};
  engine.OnTerminate = [&](TCustomFFmpegEngine&, const TTerminateInfo& info) {
    // TaskIndex 0 is the only task added. -1 marks the end of the run, which ends the wait.
    if (info.TaskIndex == 0) finished = info.Finished;
    if (info.TaskIndex == -1) ended = true;
  };
  TOutputOptions options;
  options.VideoCodec = "ffv1";
  options.DisableAudio = true;
  // Jobs for which IsEffectFree holds convert without the hook.
  options.CustomHook = !IsEffectFree(job);
  const int32_t task = engine.AddTask(source);
  EXPECT_EQ(task, 0) << engine.LastErrorText();
  EXPECT_TRUE(engine.SetOutputFile(task, output, options)) << engine.LastErrorText();
  // On a worker thread, as in a batch: the hook draws text off the main thread,
  // and the main thread keeps serving the engine's events meanwhile.
  MainThread();
  engine.StartTask(1);
  // On timeout the loop stops, and the EXPECTs below then fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ended && std::chrono::steady_clock::now() < deadline)
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(finished);
  return DecodeVideo(output);
}

}  // namespace quadrel::test
