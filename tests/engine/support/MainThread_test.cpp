/*
 * Tests QueueMainThread: calls that workers pass to RunInMainThread wait until the main thread
 * runs them inside WaitAndProcessMessages, exceptions travel back to the worker, and calls made on
 * the main thread run at once.
 */
#include "engine/support/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quadrel {
namespace {

TEST(MainThread, WorkersWaitUntilTheMainThreadRunsTheirCalls) {
  QueueMainThread main;
  ASSERT_TRUE(main.IsMainThread());
  std::atomic<int> ran = 0;
  std::atomic<int> finished = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      EXPECT_FALSE(main.IsMainThread());
      for (int k = 0; k < 50; ++k) main.RunInMainThread([&] { EXPECT_TRUE(main.IsMainThread()); ++ran; });
      ++finished;
    });
  while (finished < 4) main.WaitAndProcessMessages(std::chrono::milliseconds(5));
  for (auto& t : workers) t.join();
  EXPECT_EQ(ran, 200);
}

TEST(MainThread, ExceptionsReachTheCallerAndCallsOnTheMainThreadRunAtOnce) {
  QueueMainThread main;
  int direct = 0;
  // On the main thread the call has already run when RunInMainThread returns.
  main.RunInMainThread([&] { ++direct; });
  EXPECT_EQ(direct, 1);
  std::atomic<bool> caught = false, done = false;
  std::thread worker([&] {
    try {
      main.RunInMainThread([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error& e) {
      caught = std::string(e.what()) == "boom";
    }
    done = true;
  });
  while (!done) main.WaitAndProcessMessages(std::chrono::milliseconds(5));
  worker.join();
  EXPECT_TRUE(caught);
}

}  // namespace
}  // namespace quadrel
