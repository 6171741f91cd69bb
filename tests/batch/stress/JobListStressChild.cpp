// Edits the job list and converts its checked jobs, for ever, saving the list
// as the application does; the kill test kills it at random instants.
// Usage: joblist_stress_child FOLDER (with clips/ and out/; QUADREL_CONFIG_DIR set).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "ListJournal.h"
#include "app/Startup.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "engine/support/MainThread.h"
#include "platform/ConfigFolder.h"

using namespace quadrel;

namespace {

// Ignores every progress callback and asks for no folder opening or shutdown, so batches run with
// nobody watching.
struct QuietView final : BatchProgressView {
  void BatchStarted(int) override {}
  void ShowProgress(const BatchProgress&) override {}
  void JobEnded(const BatchJobResult&) override {}
  void BatchEnded() override {}
  bool OpenFolderAfter() const override { return false; }
  bool ShutDownAfter() const override { return false; }
};

}  // namespace

// Returns 2 on a wrong argument count and 3 when the media libraries fail to load; otherwise it
// loops until killed.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  MainThread();
  const TGlobalObject global = StartApplicationCore();
  SettingsStore settings(global.SettingsFile());
  // Outputs go to FOLDER/out, and format 204 is stored under the name "x".
  settings.SetOutPutDir((dir / "out").string());
  settings.SetFormat(204, "x");
  TFFmpegEngine engine;
  if (!engine.LoadLibraries(MediaLibraryFolder())) return 3;

  JobList list;
  // The keeper writes the list file in the settings folder through JournalledWriter, which appends
  // the text's fingerprint to FOLDER/journal before each atomic write; Restore loads whatever a
  // killed earlier run left.
  JobListKeeper keeper(list, ListFileIn(std::filesystem::path(global.SettingsFile()).parent_path().string()),
                       test::JournalledWriter((dir / "journal").string()));
  keeper.Restore();
  BatchController controller(engine, list, settings, global.FormatFile());
  controller.SetAfterBatchActions({});
  // Each outcome goes to the keeper with its row, so results are kept with the list.
  controller.OnJobOutcome = [&keeper](int row, const JobVerdict& verdict, const std::string& output) {
    keeper.SetResult(row, verdict, output);
  };

  std::vector<std::string> clips;
  for (const auto& e : std::filesystem::directory_iterator(dir / "clips")) clips.push_back(e.path().string());
  // directory_iterator order is unspecified; sorting fixes which clip each index names.
  std::sort(clips.begin(), clips.end());
  // Mixing the pid and the clock gives each child run a different edit sequence.
  std::mt19937 random(static_cast<unsigned>(getpid()) ^
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Returns a value in [0, n).
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  QuietView view;
  for (;;) {
    // Cases 0 to 3 each come up one time in eight; values 4 to 7 fall to the default, so half the
    // turns try a conversion.
    switch (pick(8)) {
      case 0: {  // add
        const std::string& clip = clips[pick(static_cast<int>(clips.size()))];
        // A source already listed is not added twice.
        if (list.Contains(clip)) break;
        TlvFilesRecord record;
        record.SourceFile = clip;
        // Every added job shares this one destination path.
        record.DestFile = (dir / "out" / "x_(new)_ipod.avi").string();
        record.DurationSec = 1;
        list.Append(record, 1000000);
        break;
      }
      case 1:  // remove
        // A remove is skipped while fewer than two rows remain, so the list never becomes empty
        // through removal.
        if (list.Count() < 2) break;
        list.Select(pick(list.Count()));
        list.Remove();
        break;
      case 2:  // check box
        if (list.Empty()) break;
        list.SetChecked(pick(list.Count()), pick(2) == 0);
        break;
      case 3: {  // an editing dialog confirmed
        if (list.Empty()) break;
        // Record returns a reference, so these edits change the listed job in place before the
        // save is asked for.
        TlvFilesRecord& r = list.Record(pick(list.Count()));
        r.TrimStart = pick(3) * 100000;
        r.Brightness = 200 + pick(100);
        // A layer is added only when fewer than three exist and the coin allows; otherwise the
        // last one is dropped, so a record carries at most three.
        if (r.Layers.size() < 3 && pick(2)) {
          TWmRec layer;
          layer.Text = "layer " + std::to_string(pick(1000));
          layer.TextLeft = pick(100);
          r.Layers.push_back(layer);
        } else if (!r.Layers.empty()) {
          r.Layers.pop_back();
        }
        keeper.SaveIfChanged();
        break;
      }
      default:  // convert the checked jobs
        // A Start that refuses skips the turn; WaitUntilEnded blocks, so no edit overlaps a
        // running batch.
        if (list.CheckedCount() == 0 || !controller.Start()) break;
        controller.Begin(view, 2);
        controller.WaitUntilEnded();
        break;
    }
  }
}
