#pragma once
// What the window tests share: the application object, a private config folder
// and home folder, the Messages double, the Qt main-thread dispatcher (the
// batch's termination events travel through it), and a main window whose
// after-batch actions are recorded instead of run.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "engine/support/MainThread.h"
#include "ui/QtMainThread.h"
#include "ui/UiTestApp.h"

namespace quadrel::test {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    UiApp();
    previousDispatcher_ = InstallMainThread(std::make_shared<QtMainThreadDispatcher>());
  }
  ~WindowTest() override {
    if (previousDispatcher_) InstallMainThread(previousDispatcher_);
  }

  ScratchDir home;
  ScopedEnv homeEnv{"HOME", home.Path().string()};
  ScratchDir config;
  ScopedEnv configEnv{"QUADREL_CONFIG_DIR", config.Path().string()};
  MessagesDouble messages;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages.Shown()) texts.push_back(m.text);
    return texts;
  }

 private:
  std::shared_ptr<MainThreadDispatcher> previousDispatcher_;
};

// Runs the ffmpeg tool to make a clip in folder: the test pattern with a tone,
// MPEG-4 and MP3 in AVI. Empty on failure.
std::string MakeClip(const ScratchDir& folder, const std::string& name, int seconds, const std::string& size = "320x240");

}  // namespace quadrel::test
