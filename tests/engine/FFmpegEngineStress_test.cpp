// Stop, Pause and Resume at random instants, over and over, with short fixtures:
// the engine never deadlocks, never crashes and never leaves a zero-byte file, also
// when the final handler clears the list while Stop is still walking it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "MediaCheck.h"
#include "common/TestMedia.h"
#include "engine/FFmpegEngine.h"
#include "engine/FFmpegException.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

// Repeats randomly shaped runs of TFFmpegEngine to catch hangs, crashes, missing events and empty
// or unreadable outputs. Each iteration builds a fresh engine in a scratch folder, queues one to
// three conversions of random fixtures, starts or stops them, and fires up to five random Pause,
// Resume or Stop calls at random delays. It then either destroys the engine mid-run or resumes,
// waits for the final event and checks one event per task. FinalAction picks what the final
// termination handler does: nothing, ClearTasks on the delivering thread, or ClearTasks through
// RunInMainThread. The second test restarts a run from inside that handler.
enum class FinalAction { Nothing, ClearOnDeliveryThread, ClearOnMainThread };

// Checks every file in the folder, whatever its extension; an empty folder passes.
void ExpectNoEmptyFiles(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_GT(entry.file_size(), 0u) << "zero-byte file " << entry.path();
  }
}

TEST(FFmpegEngineStress, StopPauseResumeAtRandomInstants) {
  // A fresh seed each run, shown in every failure through SCOPED_TRACE so a failing shape can be
  // replayed by seeding the generator with it.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // random() % 100 gives 0 to 99, so chance(50) is true for 50 of the 100 values, chance(0) never
  // and chance(100) always.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const char* fixtures[] = {"clip_wmv2_wmav2.wmv", "clip_bgr24_320x240.avi", "audio_mono.wav", "clip_mpeg4_mp3.avi"};
  // The environment variable overrides the default of 30 iterations.
  const int iterations = std::getenv("QUADREL_STRESS_ITERATIONS") ? std::atoi(std::getenv("QUADREL_STRESS_ITERATIONS")) : 30;

  for (int iteration = 0; iteration < iterations; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    test::ScratchDir dir;
    {
      // Held through a unique_ptr so the engine can be destroyed mid-run with reset.
      auto engine = std::make_unique<TFFmpegEngine>();
      ASSERT_TRUE(engine->LoadLibraries(DefaultLibraryFolder())) << engine->LastErrorText();
      // 100 is the lowest interval the engine keeps, so progress reports fall due as often as
      // possible.
      engine->SetProgressInterval(100);
      // Half the iterations deliver events off the main thread, so both delivery paths are
      // exercised.
      if (chance(50)) engine->SetTriggerEventInMainThread(false);
      // random() % 3 maps 0, 1 and 2 onto the three enumerators in declared order.
      const auto action = static_cast<FinalAction>(random() % 3);
      // Atomic because the clear may run on the delivery thread or the main thread while the test
      // reads the flag.
      std::atomic<bool> clearFailed{false};
      test::TerminateRecorder recorder;
      recorder.Attach(*engine, [&](TCustomFFmpegEngine& sender, const TTerminateInfo& info) {
        // Only the final event acts, and only when the action asks for a clear.
        if (info.TaskIndex != -1 || action == FinalAction::Nothing) return;
        auto clear = [&] {
          try {
            sender.ClearTasks();
          } catch (const FFmpegException&) {
            clearFailed = true;
          }
        };
        if (action == FinalAction::ClearOnDeliveryThread) {
          clear();
        } else {
          // The clear is handed to the main thread, so the check after the run polls TaskCount
          // instead of expecting an empty list at once.
          RunInMainThread(clear);
        }
      });
      // An empty receiver, so progress reports are produced at the short interval and delivered to
      // something.
      engine->OnProgress = [](TCustomFFmpegEngine&, PProgressInfo) {};
      engine->OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo info) {
        // Every seventh frame sleeps 1 ms, slowing runs slightly so Pause and Stop can land
        // mid-task.
        if (info->FrameNumber % 7 == 0) std::this_thread::sleep_for(1ms);
      };

      const int tasks = 1 + static_cast<int>(random() % 3);
      for (int t = 0; t < tasks; ++t) {
        const std::string input = test::MediaFile(fixtures[random() % std::size(fixtures)]);
        ASSERT_EQ(test::AddConversion(*engine, input, dir.File(std::to_string(t) + ".avi"),
                                      test::QuickAviOptions(chance(50))),
                  t);
      }
      // In 10 of 100 iterations the run is stopped before any task started, with a random Stop
      // argument.
      if (chance(10)) {
        engine->Stop(chance(50));  // before anything started
      } else {
        // Otherwise one to three tasks run at once.
        engine->StartTask(1 + static_cast<int>(random() % 3));
      }
      // Zero to five random operations, each after a wait of 0 to 39 ms.
      const int operations = static_cast<int>(random() % 6);
      for (int op = 0; op < operations; ++op) {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(random() % 40));
        switch (random() % 4) {
          case 0: engine->Pause(); break;
          case 1: engine->Resume(); break;
          case 2: engine->Stop(false); break;
          default: engine->Stop(true); break;
        }
      }
      if (chance(15)) {
        // Abandoned mid-run: destroying the component stops and waits by itself.
        engine.reset();
      } else {
        // Resume undoes any Pause left by the random operations; a run that stayed paused would
        // never reach its final event.
        engine->Resume();
        if (chance(30)) engine->Stop(true);
        ASSERT_TRUE(recorder.WaitFinal(120s)) << "no final event: the engine hangs";
        EXPECT_FALSE(clearFailed.load());
        // With Nothing the test clears the list itself; otherwise the handler did, possibly later
        // on the main thread, so the count is polled.
        if (action == FinalAction::Nothing) {
          engine->ClearTasks();
        } else {
          ASSERT_TRUE(test::PumpUntil([&] { return engine->TaskCount() == 0; }, 30s));
        }
        EXPECT_FALSE(engine->Working());
        const auto events = recorder.Events();
        // One event per task plus the final event, which comes last.
        ASSERT_EQ(events.size(), static_cast<std::size_t>(tasks) + 1);
        EXPECT_EQ(events.back().TaskIndex, -1);
        std::vector<int32_t> reported;
        for (int t = 0; t < tasks; ++t) {
          reported.push_back(events[t].TaskIndex);
          EXPECT_FALSE(events[t].Exception) << events[t].ExceptionMsg;
        }
        // With several tasks at once the events come in any order; sorted, they must be exactly 0
        // to tasks-1, which catches a task reported twice or not at all.
        std::sort(reported.begin(), reported.end());
        for (int t = 0; t < tasks; ++t) EXPECT_EQ(reported[t], t) << "every task reports once";
        // In both branches the engine is destroyed inside the block, before the folder is checked.
        engine.reset();
      }
    }
    ExpectNoEmptyFiles(dir.Path());
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      EXPECT_TRUE(test::ReadMediaFacts(entry.path().string()).opened) << "unreadable output " << entry.path();
    }
    // Stops after the first iteration with a fatal failure, also one raised in a helper, where an
    // ASSERT only leaves the helper.
    if (HasFatalFailure()) return;
  }
}

// The final handler clears the list and starts a new run at once while Stop is
// still at work: the new run is never seen all done, so ClearTasks stays refused
// until its own final event.
TEST(FFmpegEngineStress, ARunRestartedByTheFinalHandlerIsNotAllDone) {
  const int iterations = std::getenv("QUADREL_STRESS_ITERATIONS") ? std::atoi(std::getenv("QUADREL_STRESS_ITERATIONS")) : 30;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    test::ScratchDir dir;
    TFFmpegEngine engine;
    ASSERT_TRUE(engine.LoadLibraries(DefaultLibraryFolder())) << engine.LastErrorText();
    // The final handler below then runs on the delivery thread, where it clears and restarts while
    // Stop may still be at work.
    engine.SetTriggerEventInMainThread(false);
    std::atomic<int> finals{0};
    std::atomic<bool> restarted{false};
    std::atomic<bool> slow{false};
    // Once slow is set each frame takes at least 20 ms, so the restarted 75-frame clip runs for
    // 1.5 s or more.
    engine.OnCustomHook = [&](TCustomFFmpegEngine&, PHookInfo) {
      if (slow.load()) std::this_thread::sleep_for(20ms);
    };
    engine.OnTerminate = [&](TCustomFFmpegEngine& sender, const TTerminateInfo& info) {
      if (info.TaskIndex != -1) return;
      // Only the first final event restarts; the restarted run's own final event is the second.
      if (++finals > 1) return;
      // On the delivery thread: clear, add a slow task and start it.
      sender.ClearTasks();
      slow = true;
      // On the emptied list the new task gets index 0, and only then is it started.
      if (test::AddConversion(sender, test::MediaFile("clip_mpeg4_mp3.avi"), dir.File("again.avi"),
                              test::QuickAviOptions(true)) == 0)
        sender.StartTask(1);
      restarted = true;
    };
    for (int t = 0; t < 3; ++t)
      ASSERT_EQ(test::AddConversion(engine, test::MediaFile("audio_mono.wav"), dir.File(std::to_string(t) + ".avi"),
                                    test::QuickAviOptions()),
                t);
    engine.StartTask(1);
    // Stop right after the start, alternating its argument across iterations.
    engine.Stop(iteration % 2 == 0);
    // Waits until the handler has finished clearing, adding and starting.
    ASSERT_TRUE(test::PumpUntil([&] { return restarted.load(); }, 60s));
    // The new run lasts a second or more: it is working and not all done, and
    // ClearTasks is refused.
    EXPECT_TRUE(engine.Working());
    EXPECT_FALSE(engine.AllDone()) << "the new run is marked all done";
    EXPECT_THROW(engine.ClearTasks(), FFmpegException);
    engine.Stop(true);
    // Waits for the restarted run's own final event before the engine goes out of scope.
    ASSERT_TRUE(test::PumpUntil([&] { return finals.load() >= 2; }, 60s));
  }
}

}  // namespace
}  // namespace quadrel
