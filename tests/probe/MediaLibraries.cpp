// The probe needs the media libraries loaded, as the program loads them at start.
#include <gtest/gtest.h>

#include "engine/support/FFmpegLoader.h"

namespace quadrel {
namespace {

class MediaLibraries : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(TFFmpegLoader::Instance().Load(kEngineLibraries)) << TFFmpegLoader::Instance().LastErrorText();
  }
};

[[maybe_unused]] testing::Environment* const kMediaLibraries = testing::AddGlobalTestEnvironment(new MediaLibraries);

}  // namespace
}  // namespace quadrel
