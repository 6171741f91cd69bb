/*
 * These tests cover two functions. RestoreShownSettings builds what the main window shows from a
 * settings file under a scratch HOME: the folders, format code, volume, mute and caption.
 * ConfirmAndShutDown asks once and, only on yes, runs the shutdown steps in their fixed order,
 * skipping any step left null. Messages and answers go through MessagesDouble.
 */
#include "app/MainWindowShow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ExitSequence.h"
#include "common/MessagesDouble.h"
#include "common/ScopedEnv.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

// With no folders in the file, both folders fall back to HOME/corvexa, and the output folder is
// stored back. Volumes 0 to 128 are kept, while 129 and -1 become 64. A mute of 1 is true and 0 is
// false, 7 gives no value at all, and an empty file gives false.
TEST(MainWindowShow, RestoresFoldersFormatVolumeMuteAndCaption) {
  struct Case {
    const char* settings;
    int volume;
    std::optional<bool> mute;
  };
  const Case cases[] = {{"", 0, false},
                        {"volume=128\nmute=1\n", 128, true},
                        {"volume=129\nmute=0\n", 64, false},
                        {"volume=-1\nmute=7\n", 64, std::nullopt}};
  for (const Case& c : cases) {
    test::ScratchDir home;
    test::ScopedEnv env("HOME", home.Path().string());
    std::ofstream(home.File("s.ini")) << "[settings]\n" << c.settings;
    SettingsStore settings(home.File("s.ini"));
    TGlobalObject global;
    global.SetProductTitle(kProductTitle);
    const TShownSettings shown = RestoreShownSettings(settings, global);
    EXPECT_EQ(shown.outputFolder, home.File("corvexa"));
    EXPECT_EQ(shown.snapshotFolder, home.File("corvexa"));
    EXPECT_EQ(settings.OutPutDir(), home.File("corvexa"));
    EXPECT_EQ(shown.formatCode, 1);
    EXPECT_EQ(shown.volume, c.volume) << c.settings;
    EXPECT_EQ(shown.mute, c.mute) << c.settings;
    EXPECT_EQ(shown.caption, "Varnel Quadrel Converter 3.600 ");
  }
}

TEST(ExitSequence, NoKeepsEverythingYesRunsTheStepsInOrder) {
  test::MessagesDouble messages;
  std::vector<std::string> order;
  // Each step records its name. The name is a string literal, so the captured pointer stays valid.
  const auto step = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
  // The fourth member is the preview player's close step, which is why "player" is missing from
  // the order expected after it is set to null.
  TShutdownSteps steps{step("save"), step("detach"), step("stop"), step("player"), step("preview"), step("global")};
  steps.closePreviewPlayer = nullptr;  // a part that is not there

  messages.AnswerNext(false);
  EXPECT_FALSE(ConfirmAndShutDown(steps));
  EXPECT_TRUE(order.empty());
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].kind, MessageKind::Question);
  EXPECT_EQ(messages.Shown()[0].text, "Do you really want to exit?");
  EXPECT_EQ(messages.Shown()[0].caption, "Warning");

  messages.AnswerNext(true);
  EXPECT_TRUE(ConfirmAndShutDown(steps));
  EXPECT_EQ(order, (std::vector<std::string>{"save", "detach", "stop", "preview", "global"}));
}

}  // namespace
}  // namespace quadrel
