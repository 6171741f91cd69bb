// Whole playbacks of the fixtures into a headless surface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <fstream>
#include <cstring>
#include <vector>

#include "PlayerHarness.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;
using test::PlayerHarness;

struct OpenCase {
  const char* file;
  int64_t minDuration, maxDuration;
  int width, height;
};

TEST(PlayerPlayback, OpenReportsDurationAndFrameSize) {
  const OpenCase cases[] = {
      {"clip_h264_aac.mp4", 2900000, 3200000, 640, 360},
      {"clip_mpeg2_sar16x15.mpg", 1900000, 2200000, 720, 576},
      {"audio_stereo.mp3", 4900000, 5200000, -1, -1},
      {"audio_mono.wav", 1900000, 2100000, -1, -1},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.file);
    PlayerHarness h;
    ASSERT_TRUE(h.Open(test::MediaFile(c.file))) << h.player->LastErrorText();
    EXPECT_GE(h.open.duration, c.minDuration);
    EXPECT_LE(h.open.duration, c.maxDuration);
    EXPECT_EQ(h.open.width, c.width);
    EXPECT_EQ(h.open.height, c.height);
    h.player->Stop(true);
  }
}

TEST(PlayerPlayback, PlaysToTheEndInRealTimeThenStops) {
  PlayerHarness h;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(h.WaitFor(psEnd));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Pictures are paced by the clock even when the sound device is the dummy one.
  EXPECT_GE(elapsed, 2500ms);
  // Each of the 90 pictures is shown, or dropped as late on a loaded machine.
  const TPlaybackStatistics stats = h.player->Statistics();
  EXPECT_GT(stats.shown, 0);
  EXPECT_GE(stats.shown + stats.dropped, 85);
  EXPECT_EQ(h.surface->PresentCount(), stats.shown);
  ASSERT_FALSE(h.positions.empty());
  EXPECT_GE(h.LastPosition(), 2800000);
  h.player->Stop(true);
  ASSERT_GE(h.states.size(), 3u);
  EXPECT_EQ(h.states.front(), psPlay);
  EXPECT_EQ(h.states.back(), psStop);
  EXPECT_TRUE(h.Saw(psEnd));
  EXPECT_EQ(h.player->Position(), -1);
  const Bitmap24 last = h.surface->LastPicture();
  EXPECT_EQ(last.Width(), 640);
  EXPECT_EQ(last.Height(), 360);
}

TEST(PlayerPlayback, PauseHoldsThePositionAndResumeGoesOn) {
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_mpeg4_mp3.avi")));
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 300000; }, 5s));
  h.player->Pause();
  h.player->Pause();  // a second pause posts nothing
  EXPECT_TRUE(h.player->Paused());
  test::PumpFor(300ms);
  const int64_t held = h.player->Position();
  const int64_t presented = h.surface->PresentCount();
  test::PumpFor(400ms);
  EXPECT_LE(std::llabs(h.player->Position() - held), 50000);
  EXPECT_LE(h.surface->PresentCount() - presented, 2);
  h.player->Resume();
  h.player->Resume();
  EXPECT_FALSE(h.player->Paused());
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() > held + 300000; }, 3s));
  h.player->Stop(true);
  int pauses = 0, resumes = 0;
  for (TPlayState s : h.states) {
    pauses += s == psPause;
    resumes += s == psResume;
  }
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
}

TEST(PlayerPlayback, OpenedPausedShowsTheStartAndWaitsForResume) {
  PlayerHarness h;
  ASSERT_TRUE(h.player->Open(test::MediaFile("clip_mpeg4_mp3.avi"), h.surface.get(), true));
  ASSERT_TRUE(h.WaitFor(psPause, 5s));
  EXPECT_TRUE(h.player->Paused());
  test::PumpFor(400ms);
  EXPECT_GT(h.surface->PresentCount(), 0);
  EXPECT_LE(h.player->Position(), 200000);
  h.player->Resume();
  ASSERT_TRUE(h.WaitFor(psEnd));
  h.player->Stop(true);
  ASSERT_GE(h.states.size(), 4u);
  EXPECT_EQ(h.states[0], psPlay);
  EXPECT_EQ(h.states[1], psPause);
  EXPECT_EQ(h.states[2], psResume);
}

// Rows of the surface's picture that differ from the bare picture shown.
std::vector<int> RowsWithText(const Bitmap24& onSurface, const Bitmap24& bare) {
  std::vector<int> rows;
  EXPECT_EQ(onSurface.Width(), bare.Width());
  EXPECT_EQ(onSurface.Height(), bare.Height());
  if (onSurface.Width() != bare.Width() || onSurface.Height() != bare.Height()) return rows;
  for (int y = 0; y < bare.Height(); ++y)
    if (std::memcmp(onSurface.Row(y), bare.Row(y), static_cast<size_t>(bare.Width()) * 3) != 0) rows.push_back(y);
  return rows;
}

TEST(PlayerPlayback, TextSubtitlesAreDrawnOnlyWhileDue) {
  // "Hello subtitle" from 0.52 s to 2.02 s, near the bottom of a 320 x 240 picture.
  PlayerHarness h;
  ASSERT_TRUE(h.player->Open(test::MediaFile("clip_with_subs.mkv"), h.surface.get(), true));
  ASSERT_TRUE(h.WaitFor(psPause, 5s));
  test::PumpFor(200ms);
  EXPECT_TRUE(RowsWithText(h.surface->LastPicture(), h.player->CurrentFrame()).empty());

  h.player->Resume();
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() >= 900000; }, 5s));
  h.player->Pause();
  test::PumpFor(200ms);
  const std::vector<int> rows = RowsWithText(h.surface->LastPicture(), h.player->CurrentFrame());
  EXPECT_GE(rows.size(), 8u);
  for (int y : rows) EXPECT_GT(y, 160) << "text outside the bottom third";
  h.player->Stop(true);
}

TEST(PlayerPlayback, SubtitlesOfANewPlaceShowAfterASeekBack) {
  // A line every quarter second for 6 s. Seeking to 4 s fills the subtitle queue
  // with the lines after 4 s; seeking back to 1 s must show the lines there.
  test::ScratchDir dir;
  {
    std::ofstream srt(dir.File("lines.srt"));
    for (int i = 0; i < 24; ++i) {
      const int from = i * 250, to = from + 250;
      srt << i + 1 << "\n00:00:0" << from / 1000 << ',' << std::setw(3) << std::setfill('0') << from % 1000
          << " --> 00:00:0" << to / 1000 << ',' << std::setw(3) << std::setfill('0') << to % 1000 << "\nLine "
          << i + 1 << "\n\n";
    }
  }
  const std::string file = dir.File("lines.mkv");
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=320x240:rate=25:duration=6 "
                         "-i '" + dir.File("lines.srt") + "' -c:v mpeg4 -c:s srt '" + file + "'").c_str()),
            0);
  PlayerHarness h;
  ASSERT_TRUE(h.Open(file)) << h.player->LastErrorText();
  h.player->Seek({}, true, 4000000);
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() >= 4300000; }, 5s));
  h.player->Seek({}, true, 1000000);
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() >= 1100000 && h.player->Position() < 3000000; }, 5s));
  test::PumpFor(200ms);
  h.player->Pause();
  test::PumpFor(200ms);
  EXPECT_FALSE(RowsWithText(h.surface->LastPicture(), h.player->CurrentFrame()).empty());
  h.player->Stop(true);
}

TEST(PlayerPlayback, SoundThatStartsLateDoesNotHurryThePictures) {
  // Pictures from 0 s, sound from 0.5 s: the sound clock must not start at 0.5 s.
  test::ScratchDir dir;
  const std::string file = test::LateSoundClip(dir);
  ASSERT_FALSE(file.empty());
  PlayerHarness h;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.Open(file)) << h.player->LastErrorText();
  ASSERT_TRUE(h.WaitFor(psEnd));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2750ms);
  EXPECT_LT(h.player->Statistics().dropped, 5);  // skipping the first half second would drop 12
  h.player->Stop(true);
}

TEST(PlayerPlayback, SeekMovesThePosition) {
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_mpeg4_mp3.avi")));  // a key frame every half second
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 100000; }, 5s));
  h.player->Seek({}, true, 2000000);
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() >= 1400000; }, 2s));
  EXPECT_LE(h.player->Position(), 2600000);
  // Back to the start with the flag the preview uses. The picture shown first is the
  // start's: one at 0 s has a time, it does not follow on from the old place.
  int64_t shownAt = -1;
  h.player->CurrentFrame(shownAt);
  const int64_t oldPlace = shownAt;
  h.player->Seek({sfAny}, true, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->CurrentFrame(shownAt), shownAt != oldPlace; }, 2s));
  EXPECT_LT(shownAt, 700000);
  ASSERT_TRUE(test::PumpUntil([&] { return h.player->Position() < 700000 && h.player->Position() >= 0; }, 2s));
  h.player->Stop(true);
}

TEST(PlayerPlayback, SeekLandsOnItsTimeEvenFarFromAKeyPicture) {
  // The only key picture of this clip is its first: a seek decodes up to the time asked for.
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 100000; }, 5s));
  h.player->Pause();
  h.player->Seek({}, true, 2000000);
  test::PumpFor(300ms);
  int64_t pts = -1;
  EXPECT_EQ(h.player->CurrentFrame(pts).Width(), 640);
  EXPECT_GE(pts, 1980000);
  EXPECT_LE(pts, 2040000);
  h.player->Stop(true);
}

TEST(PlayerPlayback, TheLatestOfSeeksAskedInARowWins) {
  // A slider moved by the keyboard asks for one place after another, faster than the
  // reading thread takes them: the player ends where the last one asked.
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 100000; }, 5s));
  h.player->Pause();
  h.player->Seek({}, false, 500000);
  h.player->Seek({}, false, 1000000);
  h.player->Seek({}, false, 2000000);
  int64_t pts = -1;
  EXPECT_TRUE(test::PumpUntil([&] { return h.player->CurrentFrame(pts), pts >= 1980000; }, 3s)) << pts;
  EXPECT_LE(pts, 2080000);
  h.player->Stop(true);
}

TEST(PlayerPlayback, ASeekRightAfterOpenStartsAtItsPictureInEveryContainer) {
  // An MPEG-2 program stream has no index: its seek lands by any picture's time and
  // decoding began at the next key picture, up to half a second late.
  struct Case {
    const char* file;
    int64_t firstPicture;  // µs, the file's own start
  };
  const Case cases[] = {{"clip_mpeg2_sar16x15.mpg", 0}, {"clip_mpeg4_mp3.avi", 0},
                        {"clip_h264_aac.mp4", 0},       {"clip_wmv2_wmav2.wmv", 46000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PlayerHarness h;
    ASSERT_TRUE(h.Open(test::MediaFile(c.file)));
    h.player->Seek({}, false, 1000000);  // as quadrel-cli play --seek does
    ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() >= 1000000; }, 5s));
    h.player->Pause();
    test::PumpFor(100ms);
    // Nothing of the start is reported once the seek was asked for.
    for (const int64_t p : h.positions) EXPECT_GE(p, 900000) << ::testing::PrintToString(h.positions);
    h.player->Seek({}, true, 1000000);
    test::PumpFor(200ms);
    int64_t pts = -1;
    h.player->CurrentFrame(pts);
    // A paused decoder may finish the packet it holds: up to two pictures past the place.
    EXPECT_GE(pts, 980000 - c.firstPicture % 40000);
    EXPECT_LE(pts, 1080000 + c.firstPicture % 40000);
    h.player->Stop(true);
  }
}

TEST(PlayerPlayback, SeekBeyondTheEndStopsAtTheEnd) {
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_mpeg4_mp3.avi")));
  h.player->Seek({}, true, 60000000);
  ASSERT_TRUE(h.WaitFor(psEnd, 5s));
  h.player->Stop(true);
}

TEST(PlayerPlayback, AfterTheEndASeekToTheStartWhilePausedPlaysAgainAtItsOwnPace) {
  // What the windows do at the end: back to the start with any picture, paused; then Play.
  // Paused before the seek, the decoder stops after the seek's first picture, and the
  // next one is timed only after Resume (a window's Pause that lands before the second
  // picture does the same). The pause must not count as time played: the clip plays
  // its whole length again instead of rushing through its late pictures to the end.
  const struct {
    const char* file;
    bool pauseFirst;
    bool longPause;  // paused longer than the clip
  } cases[] = {{"clip_640x480.mp4", false, false},
               {"clip_mpeg4_mp3.avi", false, false},
               {"clip_640x480.mp4", true, true},
               {"clip_mpeg4_mp3.avi", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.pauseFirst ? ", paused then seeking" : ", seeking then paused") +
                 (c.longPause ? ", a long pause" : ", a short pause"));
    PlayerHarness h;
    h.player->SetOnState([&h, &c](TCustomPlayer* player, TPlayState s) {
      h.states.push_back(s);
      if (s != psEnd) return;
      if (c.pauseFirst) player->Pause();
      player->Seek({sfAny}, false, 0);
      if (!c.pauseFirst) player->Pause();
    });
    ASSERT_TRUE(h.Open(test::MediaFile(c.file)));
    ASSERT_TRUE(h.WaitFor(psEnd));
    const int64_t duration = h.open.duration;
    test::PumpFor(c.longPause ? std::chrono::milliseconds(duration / 1000) + 500ms : 300ms);
    h.states.clear();
    h.positions.clear();
    const int64_t presented = h.surface->PresentCount();
    const auto resumed = std::chrono::steady_clock::now();
    h.player->Resume();
    ASSERT_TRUE(test::PumpUntil([&] { return !h.positions.empty(); }, 3s)) << "no position after Resume";
    // Played from the start: near it, or no further than the time since Resume (a
    // busy machine hands the first position over later, a newer one in its place).
    const auto seen = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - resumed);
    EXPECT_LT(h.positions.front(), std::min<int64_t>(500000 + seen.count(), 900000));
    if (!c.longPause) {
      EXPECT_LT(h.player->Position(), 900000 + seen.count());
    }
    ASSERT_TRUE(test::PumpUntil([&] { return h.surface->PresentCount() > presented + 5; }, 3s))
        << "no pictures after Resume";
    ASSERT_TRUE(h.WaitFor(psEnd, 10s)) << "the second end was not reported";
    EXPECT_GE(h.LastPosition(), 900000);
    // Playback is never quicker than the clip (a busy machine only makes it slower).
    const auto played = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - resumed);
    EXPECT_GE(played.count(), duration * 8 / 10);
    EXPECT_GT(h.surface->PresentCount(), presented + 10) << "the pictures after Resume were dropped as late";
    h.player->Stop(true);
  }
}

TEST(PlayerPlayback, SoundOnlyFileShowsAWaveform) {
  PlayerHarness h(320, 240);
  ASSERT_TRUE(h.Open(test::MediaFile("audio_stereo.mp3")));
  ASSERT_TRUE(test::PumpUntil([&] { return h.LastPosition() > 500000; }, 5s));
  const Bitmap24 picture = h.surface->LastPicture();
  ASSERT_EQ(picture.Width(), 320);
  ASSERT_EQ(picture.Height(), 240);
  // Two bands: the separator line is white across, the rows above and below are not.
  auto white = [&](int x, int y) {
    const uint8_t* p = picture.Row(y) + x * 3;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  int separator = 0, bars = 0;
  for (int x = 0; x < 320; ++x) {
    separator += white(x, 120);
    bars += white(x, 60);  // the first band's centre line carries the wave
  }
  EXPECT_EQ(separator, 320);
  EXPECT_GT(bars, 100);
  EXPECT_EQ(h.player->CurrentFrame().Width(), 0);
  h.player->Stop(true);
}

TEST(PlayerPlayback, DamagedAndUnusualFilesPlayWhatDecodesAndEnd) {
  for (const char* file : {"truncated_tail.avi", "clip_vfr.mp4", "clip_10bit.mkv", "clip_with_subs.mkv"}) {
    SCOPED_TRACE(file);
    PlayerHarness h;
    ASSERT_TRUE(h.Open(test::MediaFile(file))) << h.player->LastErrorText();
    EXPECT_TRUE(h.WaitFor(psEnd));
    EXPECT_GT(h.surface->PresentCount(), 0);
    h.player->Stop(true);
  }
}

TEST(PlayerPlayback, UnopenableFilesFailWithAMessage) {
  for (const char* file : {"not_media.avi", "empty.mp4", "no_such_file.mp4"}) {
    SCOPED_TRACE(file);
    PlayerHarness h;
    const std::string path = (test::MediaDir() / file).string();
    EXPECT_FALSE(h.Open(path));
    EXPECT_NE(h.player->LastErrorText().find(path), std::string::npos) << h.player->LastErrorText();
    EXPECT_TRUE(h.states.empty());
    EXPECT_TRUE(h.player->Paused());
  }
}

TEST(PlayerPlayback, OpeningASecondFileStopsTheFirst) {
  PlayerHarness h;
  ASSERT_TRUE(h.Open(test::MediaFile("clip_h264_aac.mp4")));
  ASSERT_TRUE(test::PumpUntil([&] { return !h.positions.empty(); }, 5s));
  ASSERT_TRUE(h.Open(test::MediaFile("audio_stereo.mp3")));
  test::PumpFor(200ms);
  EXPECT_TRUE(h.Saw(psStop));
  EXPECT_EQ(h.open.width, -1);
  EXPECT_EQ(h.states.back(), psPlay);
  h.player->Stop(true);
}

}  // namespace
}  // namespace quadrel
