#include "engine/support/CodecLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/support/MainThread.h"

namespace quadrel {
namespace {

TEST(CodecLock, TheMainThreadServesQueuedCallsWhileItWaitsForTheLock) {
  ASSERT_TRUE(IsMainThread());
  std::atomic<bool> holding = false;
  int served = 0;
  std::thread worker([&] {
    std::lock_guard guard(CodecLock());
    holding = true;
    // A log line delivered on the main thread while a codec is being opened.
    RunInMainThread([&] { ++served; });
  });
  while (!holding) std::this_thread::yield();
  { std::lock_guard guard(CodecLock()); }  // a plain mutex would wait here forever
  worker.join();
  EXPECT_EQ(served, 1);
}

}  // namespace
}  // namespace quadrel
