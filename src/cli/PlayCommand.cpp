// quadrel-cli play FILE: plays a file through the player component, in its own
// window or (--headless) into a surface kept in memory, printing each event.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>

#include "cli/Commands.h"
#include "engine/support/BmpFile.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"
#include "player/CustomPlayer.h"
#include "player/HeadlessSurface.h"

namespace quadrel::cli {
namespace {

// The defaults of -1 mark --seek and --pause-at as not given; 128 is the top of the accepted
// volume range.
struct PlayArguments {
  std::string file;
  bool headless = false;
  int volume = 128;
  bool mute = false;
  double seekSeconds = -1;
  double pauseAtSeconds = -1;
  std::string snapshot;
  bool quiet = false;
};

// Returns -1 when the command should go on, otherwise the exit status to return at once.
int ParseArguments(const CommandArgs& args, PlayArguments& a, std::ostream& out, std::ostream& err) {
  CLI::App app("Plays a media file through the player", "quadrel-cli play");
  app.add_option("FILE", a.file, "the file to play")->required();
  app.add_flag("--headless", a.headless, "draw into memory instead of a window");
  app.add_option("--volume", a.volume, "sound volume")->check(CLI::Range(0, 128));
  app.add_flag("--mute", a.mute, "silence the sound");
  app.add_flag("--quiet", a.quiet, "print only the open line and the final figures");
  app.footer("Exit status: 0 played, 1 the file could not be opened or the snapshot written, 2 usage error.");
  // A time in seconds: 0 or more (CLI11's own check names the largest double in its message).
  const CLI::Validator seconds(
      [](const std::string& text) {
        // An empty string accepts the value; a failed conversion or a negative number gives the
        // message.
        double value = -1;
        return CLI::detail::lexical_cast(text, value) && value >= 0 ? std::string()
                                                                     : "Value " + text + " is not 0 or more seconds";
      },
      "SECONDS");
  app.add_option("--seek", a.seekSeconds, "start at this time (seconds)")->check(seconds);
  app.add_option("--pause-at", a.pauseAtSeconds, "pause and stop at this time (seconds)")->check(seconds);
  app.add_option("--snapshot", a.snapshot, "write the picture shown at the end as a 24-bit BMP");
  // CLI11's vector overload of parse takes the arguments from the back, so they are passed in
  // reverse order.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "quadrel-cli play: " << e.what() << '\n';
    return kExitUsage;
  }
  return -1;
}

}  // namespace

int RunPlayCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  PlayArguments a;
  if (const int status = ParseArguments(args, a, out, err); status >= 0) return status;

  TZIVuzuzu player;
  // The libraries are loaded only when they are not loaded yet, from the loader's folder, or from
  // the default folder when the loader has none.
  if (!player.LibrariesLoaded()) {
    TFFmpegLoader& loader = TFFmpegLoader::Instance();
    if (!player.LoadLibraries(loader.Folder().empty() ? DefaultLibraryFolder() : loader.Folder())) {
      err << player.LastErrorText() << '\n';
      return kExitFailed;
    }
  }
  player.SetAudioVolume(a.volume);
  player.SetMute(a.mute);

  // Every handler runs on this thread while it pumps below.
  bool ended = false;
  bool stopped = false;  // closed from its window
  int64_t position = -1;
  // The handlers capture these locals by reference; ended, stopped and position are what the wait
  // loop below reads.
  player.SetOnFileOpen([&](TCustomPlayer*, int64_t duration, int width, int height, int&, int&) {
    out << "open duration=" << duration << " frame=" << width << 'x' << height << std::endl;
  });
  player.SetOnPosition([&](TCustomPlayer*, int64_t pts) {
    position = pts;
    if (!a.quiet) out << "position " << pts << std::endl;
  });
  player.SetOnState([&](TCustomPlayer*, TPlayState state) {
    if (!a.quiet) out << "state " << PlayStateName(state) << std::endl;
    if (state == psEnd) ended = true;
    if (state == psStop) stopped = true;
  });

  std::unique_ptr<HeadlessSurface> headless;
  // Without --headless this stays null, and Open gets a null surface.
  if (a.headless) headless = std::make_unique<HeadlessSurface>();
  if (!player.Open(a.file, headless.get(), false)) {
    err << "quadrel-cli play: cannot open " << a.file << ": " << player.LastErrorText() << '\n';
    return kExitFailed;
  }
  // Seconds are multiplied by 1000000 and rounded: --seek 2.5 gives 2500000, the same scale
  // pauseAt uses.
  if (a.seekSeconds >= 0) player.Seek({}, false, std::llround(a.seekSeconds * 1000000.0));

  const int64_t pauseAt = a.pauseAtSeconds >= 0 ? std::llround(a.pauseAtSeconds * 1000000.0) : -1;
  bool pausedAtTarget = false;
  // Messages are pumped in 20 ms slices; position changes only inside the pump, so the pause
  // target is checked after each slice.
  while (!ended && !stopped) {
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(20));
    if (pauseAt >= 0 && position >= pauseAt) {
      player.Pause();
      pausedAtTarget = true;
      break;
    }
  }
  // Let the pause notification through before the picture is taken.
  if (pausedAtTarget) {
    // Pumps for about 100 ms more, in 10 ms slices.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) MainThread().WaitAndProcessMessages(std::chrono::milliseconds(10));
  }

  // A failed snapshot sets the status, but the player is still stopped and the figures are still
  // printed.
  int status = kExitOk;
  if (!a.snapshot.empty()) {
    // The video picture shown last; for a sound-only file, the waveform on the surface.
    Bitmap24 picture = player.CurrentFrame();
    // The surface's picture is a fallback only in headless mode.
    if (picture.Empty() && headless) picture = headless->LastPicture();
    if (picture.Empty()) {
      err << "quadrel-cli play: no picture to write to " << a.snapshot << '\n';
      status = kExitFailed;
    } else if (!SaveBmp24(picture, a.snapshot)) {
      err << "quadrel-cli play: cannot write " << a.snapshot << '\n';
      status = kExitFailed;
    }
  }
  player.Stop(true);
  const TPlaybackStatistics stats = player.Statistics();
  // std::fixed and the precision stay set on out after this line.
  out << "shown=" << stats.shown << " dropped=" << stats.dropped << " late_max_ms=" << std::fixed
      << std::setprecision(1) << stats.lateMaxMs << std::endl;
  return status;
}

}  // namespace quadrel::cli
