/*
 * Tests TFFLogger, the single process-wide logger that takes lines from the engine through Log and
 * from the media libraries through av_log, converts between the two level scales, filters by level
 * and passes each finished line to an OnLog callback, either directly or on the main thread. The
 * fixture stores the delivered lines under a mutex because the callback runs on the logging
 * threads. TearDown restores the callback, the delivery mode and the level because the same
 * instance lives on into later tests.
 */
#include "engine/support/FFLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

struct Line {
  uint32_t threadId;
  TLogLevel level;
  std::string text;
};

// Collects what reaches OnLog and restores the logger afterwards.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_.SetLogLevel(llInfo);
    // Direct delivery lets lines from worker threads reach the callback without anyone running the
    // main thread's queue.
    logger_.SetTriggerEventInMainThread(false);
    logger_.SetOnLog([this](TFFLogger* sender, uint32_t threadId, TLogLevel level, const std::string& text) {
      EXPECT_EQ(sender, &logger_);
      std::lock_guard<std::mutex> guard(lock_);
      lines_.push_back({threadId, level, text});
    });
  }
  void TearDown() override {
    logger_.SetOnLog(nullptr);
    logger_.SetTriggerEventInMainThread(true);
    logger_.SetLogLevel(llInfo);
  }
  std::vector<Line> Lines() {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }

  TFFLogger& logger_ = TFFLogger::Instance();
  std::mutex lock_;
  std::vector<Line> lines_;
};

TEST(LogLevelTest, ScalesConvertBothWays) {
  const struct {
    TLogLevel level;
    int library;
  } cases[] = {{llQuiet, -8}, {llPanic, 0}, {llFatal, 8}, {llError, 16},
               {llWarning, 24}, {llInfo, 32}, {llVerbose, 40}, {llDebug, 48}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToLibraryLevel(c.level), c.library);
    EXPECT_EQ(FromLibraryLevel(c.library), c.level) << c.library;
  }
  // Values between the steps fall to a lower level: 31 becomes Warning's 24, 56 is capped at Debug
  // and -100 at Quiet.
  EXPECT_EQ(FromLibraryLevel(56), llDebug);  // the libraries' trace level
  EXPECT_EQ(FromLibraryLevel(-100), llQuiet);
  EXPECT_EQ(FromLibraryLevel(31), llWarning);
}

TEST_F(LoggerTest, LoglevelTextTakesNamesInAnyCaseOrNumbers) {
  // Setting the level as text also sets the library's own level, as av_log_get_level shows.
  logger_.SetLogLevelText("Warning");
  EXPECT_EQ(logger_.LogLevel(), llWarning);
  EXPECT_EQ(av_log_get_level(), 24);
  logger_.SetLogLevelText("40");
  EXPECT_EQ(logger_.LogLevel(), llVerbose);
  EXPECT_EQ(av_log_get_level(), 40);
  logger_.SetLogLevelText("QUIET");
  EXPECT_EQ(logger_.LogLevel(), llQuiet);
}

// No logger exists yet: threads that log at the same instant make exactly one, and
// none of them meets the refusal of a second one.
TEST(LoggerInstanceTest, ThreadsAskingAtOnceShareOneLogger) {
  constexpr int kThreads = 16;
  // The barrier lets all 16 threads go at once, so their first FFLog calls race to create the
  // logger; a refusal would show up as a logic_error.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  std::vector<TFFLogger*> seen(kThreads);
  std::atomic<int> refused{0};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        FFLog(llDebug, "first line");
        seen[i] = &TFFLogger::Instance();
      } catch (const std::logic_error&) {
        ++refused;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(refused.load(), 0);
  for (TFFLogger* logger : seen) EXPECT_EQ(logger, seen[0]);
  EXPECT_NE(seen[0], nullptr);
}

TEST_F(LoggerTest, OnlyOneLoggerMayExist) {
  try {
    TFFLogger second;
    FAIL() << "a second logger was created";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Allow creating only one instance of TFFLogger.");
  }
  EXPECT_EQ(&TFFLogger::Instance(), &logger_);
}

TEST_F(LoggerTest, EngineMessagesFollowTheLevelAndVerboseReachesAnyNonQuietLogger) {
  logger_.SetLogLevel(llWarning);
  logger_.Log(llInfo, "info dropped");
  logger_.Log(llError, "error kept");
  // Verbose passes at the Warning level while Info does not; only Quiet stops it.
  logger_.Log(llVerbose, "status kept");
  logger_.SetLogLevel(llQuiet);
  logger_.Log(llVerbose, "status dropped");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "error kept");
  EXPECT_EQ(lines[0].level, llError);
  EXPECT_EQ(lines[1].text, "status kept");
}

TEST_F(LoggerTest, LibraryLinesCarryTheContextAndAreFilteredByLevel) {
  AVCodecContext* context = avcodec_alloc_context3(nullptr);
  av_log(context, AV_LOG_ERROR, "broken %d\n", 7);
  // Debug is above the fixture's Info level, so only the error line arrives; it starts with "[",
  // holds the context's " @ 0x" address and ends with "]broken 7", without the newline.
  av_log(nullptr, AV_LOG_DEBUG, "too chatty\n");
  avcodec_free_context(&context);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, llError);
  EXPECT_EQ(lines[0].text.rfind("[", 0), 0u);
  EXPECT_NE(lines[0].text.find(" @ 0x"), std::string::npos);
  EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 9), "]broken 7");
}

TEST_F(LoggerTest, PiecesAreHeldUntilTheLineEndsAndThreadsNeverMix) {
  // Each thread logs half a line, meets the other at the barrier, logs the second half, meets
  // again and then ends the line; the pieces are held per thread, so both lines come out whole.
  std::barrier step(2);
  auto speaker = [&](const char* first, const char* second, uint32_t* id) {
    *id = CurrentThreadId();
    av_log(nullptr, AV_LOG_INFO, "%s", first);
    step.arrive_and_wait();  // both threads hold half a line
    av_log(nullptr, AV_LOG_INFO, "%s", second);
    step.arrive_and_wait();
    av_log(nullptr, AV_LOG_INFO, "\nrest");
  };
  uint32_t idA = 0, idB = 0;
  std::thread a(speaker, "one ", "two", &idA);
  std::thread b(speaker, "uno ", "dos", &idB);
  a.join();
  b.join();
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    if (line.threadId == idA)
      EXPECT_EQ(line.text, "one two");
    else
      EXPECT_EQ(line.text, (line.threadId == idB ? "uno dos" : "wrong thread"));
  }
  // "rest" stays held for each thread until its line ends
  std::thread c([&] { av_log(nullptr, AV_LOG_INFO, "\n"); });
  c.join();
  // Thread c's own newline adds the third line; the "rest" pieces held by a and b do not show up
  // as lines.
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(LoggerTest, DeliveryRunsOnTheMainThreadWhenAsked) {
  // The callback records whether it runs on the main thread; the loop below runs the queue in 20
  // ms slices until the worker is done or 10 seconds have passed.
  logger_.SetTriggerEventInMainThread(true);
  std::atomic<bool> onMain{false};
  logger_.SetOnLog([&](TFFLogger*, uint32_t, TLogLevel, const std::string&) { onMain = IsMainThread(); });
  std::atomic<bool> done{false};
  std::thread worker([&] {
    logger_.Log(llError, "from the worker");
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < deadline)
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
  worker.join();
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace quadrel
