// The component's operations from every state: stop, hook, snapshot, aspect.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>

#include "PlayerHarness.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using test::PlayerHarness;

// Pixels are 3 bytes each. A pixel counts as black when every channel is below 20.
bool IsBlack(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + x * 3;
  return p[0] < 20 && p[1] < 20 && p[2] < 20;
}

// How many of the column's pixels are not black.
int LitInColumn(const Bitmap24& b, int x) {
  int lit = 0;
  for (int y = 0; y < b.Height(); ++y) lit += !IsBlack(b, x, y);
  return lit;
}
int LitInRow(const Bitmap24& b, int y) {
  int lit = 0;
  for (int x = 0; x < b.Width(); ++x) lit += !IsBlack(b, x, y);
  return lit;
}

// Twenty-four rounds cycle through four files and six actions. The pump times come from a
// generator seeded with 7, so every run repeats the same sequence.
TEST(PlayerControl, StopFromAnyStateManyTimesNeverHangs) {
  PlayerHarness h;
  std::mt19937 random(7);
  const char* files[] = {"clip_h264_aac.mp4", "audio_stereo.mp3", "clip_mpeg4_mp3.avi", "truncated_tail.avi"};
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(h.Open(test::MediaFile(files[round % 4])));
    test::PumpFor(std::chrono::milliseconds(random() % 120));
    switch (round % 6) {
      case 0: h.player->Pause(); break;
      case 1: h.player->Seek({}, false, 1000000); break;
      case 2: h.player->Pause(); h.player->Seek({}, false, 500000); break;
      case 3: h.player->Stop(false); h.player->Stop(false); break;
      case 4: h.player->Seek({sfAny}, true, 0); h.player->Pause(); h.player->Resume(); break;
      default: break;
    }
    // Every third round is left playing, so the next Open has to stop it.
    if (round % 3 == 0) continue;  // the next open stops it
    // A second Stop(true) must do nothing extra. Afterwards the player is paused and in psStop.
    h.player->Stop(true);
    h.player->Stop(true);
    EXPECT_TRUE(h.player->Paused());
    EXPECT_EQ(h.player->State(), psStop);
  }
  h.player->Stop(true);
  h.player->Stop(false);
}

// No handlers are set on this bare player, and each Stop(true) must still return.
TEST(PlayerControl, StopWithoutAnyHandlerStillEndsTheEventThread) {
  TZIVuzuzu player;
  if (!player.LibrariesLoaded()) player.LoadLibraries("");
  HeadlessSurface surface;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(player.Open(test::MediaFile("clip_h264_aac.mp4"), &surface));
    test::PumpFor(100ms);
    player.Stop(true);  // would hang joining the event thread if it never ended
  }
}

// The first psEnd handler stops the player and opens a second file from inside the delivery.
// Reaching two ends and a reported width of 320 shows the second file played.
TEST(PlayerControl, AStateHandlerMayStopAndOpenAgain) {
  PlayerHarness h;
  int ends = 0;
  h.player->SetOnState([&](TCustomPlayer* player, TPlayState state) {
    h.states.push_back(state);
    if (state == psEnd && ++ends == 1) {
      player->Stop(true);  // from inside the event thread's delivery
      EXPECT_TRUE(h.Open(test::MediaFile("clip_bgr24_320x240.avi")));
    }
  });
  ASSERT_TRUE(h.Open(test::MediaFile("clip_bgr24_161x121.avi")));
  ASSERT_TRUE(test::PumpUntil([&] { return ends >= 2; }, 10s));
  EXPECT_EQ(h.open.width, 320);
  h.player->Stop(true);
  EXPECT_EQ(h.states.back(), psStop);
}

// The hook fills each picture with (0, 0, 255), and the presented centre has byte 0 low and byte 2
// high. This shows the hook's output is what gets shown.
TEST(PlayerControl, HookPaintsTheShownPictureAndItsFailuresDoNotStopPlayback) {
  PlayerHarness h;
  h.player->SetHook(true);
  int calls = 0;
  int64_t lastPts = -1;
  h.player->SetOnHook([&](TCustomPlayer*, Bitmap24& bitmap, int64_t pts) {
    ++calls;  // video decoding thread; read after Stop
    lastPts = pts;
    EXPECT_EQ(bitmap.Width(), 640);
    bitmap.Fill(0, 0, 255);  // red
  });
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return h.surface->PresentCount() > 5; }, 5s));
  const Bitmap24 shown = h.surface->LastPicture();
  const uint8_t* centre = shown.Row(shown.Height() / 2) + shown.Width() / 2 * 3;
  EXPECT_LT(centre[0], 40);
  EXPECT_GT(centre[2], 200);
  int64_t pts = -1;
  const Bitmap24& frame = h.player->CurrentFrame(pts);
  EXPECT_EQ(frame.Width(), 640);
  EXPECT_GE(pts, 0);
  h.player->Stop(true);
  EXPECT_GT(calls, 5);
  EXPECT_GE(lastPts, 0);

  // A hook that throws after painting must not stop playback, since presents keep counting. Its
  // paint does not reach the screen either: a point at 90 % of the width is not red.
  PlayerHarness failing;
  failing.player->SetHook(true);
  failing.player->SetOnHook([](TCustomPlayer*, Bitmap24& bitmap, int64_t) {
    bitmap.Fill(0, 0, 255);
    throw std::runtime_error("hook failed");
  });
  ASSERT_TRUE(failing.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return failing.surface->PresentCount() > 5; }, 5s));
  const Bitmap24 unchanged = failing.surface->LastPicture();
  // The right of the test pattern is not red.
  const uint8_t* p = unchanged.Row(unchanged.Height() / 2) + unchanged.Width() * 9 / 10 * 3;
  EXPECT_FALSE(p[2] > 200 && p[0] < 40 && p[1] < 40);
  failing.player->Stop(true);
}

// With no file, the player reports an empty frame, pts −1, position −1 and the paused state.
TEST(PlayerControl, CurrentFrameWithoutAFileIsEmpty) {
  TZIVuzuzu player;
  int64_t pts = 0;
  EXPECT_EQ(player.CurrentFrame(pts).Width(), 0);
  EXPECT_EQ(pts, -1);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(player.Position(), -1);
  EXPECT_EQ(player.Version(), "2.3");
}

TEST(PlayerControl, PicturesAreFittedWithTheirSampleAspect) {
  // 720 x 576 with 16:15 pixels on 256 x 183: a 244-wide picture with 6 black columns each side.
  PlayerHarness pal(256, 183);
  ASSERT_TRUE(pal.Open(test::MediaFile("clip_mpeg2_sar16x15.mpg")));
  ASSERT_TRUE(test::PumpUntil([&] { return pal.surface->PresentCount() > 3; }, 5s));
  Bitmap24 shown = pal.surface->LastPicture();
  ASSERT_EQ(shown.Width(), 256);
  ASSERT_EQ(shown.Height(), 183);
  // Columns 0–5 are black, 8 and 247 are lit, and 250 is black, matching the 6-column border on
  // each side.
  EXPECT_EQ(LitInColumn(shown, 0), 0);
  EXPECT_EQ(LitInColumn(shown, 5), 0);
  EXPECT_GT(LitInColumn(shown, 8), 100);
  EXPECT_GT(LitInColumn(shown, 247), 100);
  EXPECT_EQ(LitInColumn(shown, 250), 0);

  // Forcing the surface's own aspect fills it.
  pal.player->SetAspectRatio(-1);
  // With aspect −1, column 1, which was a border, fills with the picture.
  ASSERT_TRUE(test::PumpUntil([&] { return LitInColumn(pal.surface->LastPicture(), 1) > 100; }, 3s));
  pal.player->Stop(true);

  // 640 x 360 square pixels on 256 x 183: 19 black rows above, 256 x 144 picture.
  PlayerHarness wide(256, 183);
  ASSERT_TRUE(wide.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return wide.surface->PresentCount() > 3; }, 5s));
  shown = wide.surface->LastPicture();
  // Row 18 lies in the 19-row top border, rows 21 and 160 lie in the picture, and row 164 lies
  // below it.
  EXPECT_EQ(LitInRow(shown, 18), 0);
  EXPECT_GT(LitInRow(shown, 21), 100);
  EXPECT_GT(LitInRow(shown, 160), 100);
  EXPECT_EQ(LitInRow(shown, 164), 0);
  wide.player->Stop(true);
}

TEST(PlayerControl, DisabledVideoPlaysTheSoundAlone) {
  PlayerHarness h(160, 120);
  h.player->SetDisableVideo(true);
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  // With video disabled, the open handler reports a width of −1, yet positions still advance past
  // 200000.
  EXPECT_EQ(h.open.width, -1);
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 200000; }, 5s));
  h.player->Stop(true);
}

}  // namespace
}  // namespace quadrel
