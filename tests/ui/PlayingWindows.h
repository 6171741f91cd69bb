#pragma once
// What the tests of the windows with a player share: the Qt main-thread
// dispatcher (player events are delivered through the GUI thread's event loop),
// a private settings folder, and waiting while the event loop runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/SettingsStore.h"
#include "app/Startup.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"
#include "engine/support/MainThread.h"
#include "ui/QtMainThread.h"
#include "ui/UiTestApp.h"

namespace quadrel::test {

// Runs the event loop until the condition holds; false after the timeout.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QTest::qWait(10);
  }
  return true;
}

class PlayingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiApp();
    previous_ = InstallMainThread(std::make_shared<QtMainThreadDispatcher>());
    config_.emplace("QUADREL_CONFIG_DIR", configDir_.Path().string());
    home_.emplace("HOME", homeDir_.Path().string());
    global_ = StartApplicationCore();
    settings_ = std::make_unique<SettingsStore>(global_.SettingsFile());
  }
  void TearDown() override {
    QCoreApplication::processEvents();
    InstallMainThread(previous_);
  }
  SettingsStore& Settings() { return *settings_; }

  ScratchDir configDir_;
  ScratchDir homeDir_;
  std::optional<ScopedEnv> config_;
  std::optional<ScopedEnv> home_;
  TGlobalObject global_;
  std::unique_ptr<SettingsStore> settings_;
  MessagesDouble messages_;
  std::shared_ptr<MainThreadDispatcher> previous_;
};

}  // namespace quadrel::test
