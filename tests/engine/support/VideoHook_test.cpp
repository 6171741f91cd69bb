/*
 * Tests VideoHook::Create, which loads a plugin from a text holding its path and arguments and
 * configures it. Process hands a frame to the plugin, and destroying the hook releases it.
 */
#include "engine/support/VideoHook.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace quadrel {
namespace {

// RTLD_NOLOAD finds the plugin only if it is already loaded, so 0 means nothing has run yet and -1
// means the counter is missing.
int CallCounter(const char* name) {
  void* module = dlopen(QUADREL_TEST_HOOK, RTLD_NOW | RTLD_NOLOAD);
  if (!module) return 0;  // not loaded yet: nothing was called
  auto counter = reinterpret_cast<int (*)()>(dlsym(module, name));
  const int value = counter ? counter() : -1;
  dlclose(module);
  return value;
}

TEST(VideoHookTest, ConfiguresProcessesAndReleasesThroughThePluginEntries) {
  const int releasedBefore = CallCounter("TestHookReleased");
  {
    auto hook = VideoHook::Create(std::string(QUADREL_TEST_HOOK) + "|77|extra word");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(CallCounter("TestHookConfiguredWords"), 3);  // split at "|", spaces kept inside words

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 16;
    frame->height = 8;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    hook->Process(frame, AV_PIX_FMT_YUV420P, 16, 8, 1234);
    // The plugin filled the 16 x 8 luma plane with 77, the argument after its path, so the first
    // and the last pixel are checked.
    EXPECT_EQ(frame->data[0][0], 77);
    EXPECT_EQ(frame->data[0][7 * frame->linesize[0] + 15], 77);
    av_frame_free(&frame);
  }
  // Leaving the scope destroyed the hook, which must call the plugin's release once.
  EXPECT_EQ(CallCounter("TestHookReleased"), releasedBefore + 1);
}

TEST(VideoHookTest, FailuresGiveNoHook) {
  EXPECT_EQ(VideoHook::Create("/nonexistent/hook.so 1"), nullptr);
  EXPECT_EQ(VideoHook::Create(std::string(QUADREL_TEST_HOOK) + " fail"), nullptr);  // Configure refuses
  EXPECT_EQ(VideoHook::Create(""), nullptr);
}

}  // namespace
}  // namespace quadrel
