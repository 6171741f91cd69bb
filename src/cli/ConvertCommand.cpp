// quadrel-cli convert: adds the files as the job list does, checks them all and
// runs the batch with the application's controller, option builder and settings.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/FolderRules.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/SettingsStore.h"
#include "app/Startup.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/ConsoleProgressView.h"
#include "batch/FormatSections.h"
#include "batch/JobsFromCores.h"
#include "batch/MediaFolder.h"
#include "batch/NumberText.h"
#include "catalogue/FormatCatalogue.h"
#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/DryRun.h"
#include "cli/JsonEvents.h"
#include "cli/EffectOptions.h"
#include "edit/EngineCustomHook.h"
#include "engine/FFmpegEngine.h"
#include "engine/FFmpegException.h"
#include "engine/support/MainThread.h"
#include "platform/ConfigFolder.h"
#include "platform/Folders.h"
#include "platform/UserProfile.h"
#include "probe/AVProbe.h"

namespace quadrel::cli {
namespace {

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) { gInterrupted.store(true); }

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

// Seconds with decimals to microseconds; nullopt unless a number of 0 or more.
std::optional<int64_t> SecondsToMicroseconds(const std::string& text) {
  const auto seconds = ParseDecimal(text);
  if (!seconds || *seconds < 0 || *seconds > 1e9) return std::nullopt;
  return static_cast<int64_t>(std::llround(*seconds * 1e6));
}

struct Trim {
  int64_t start = 0;
  int64_t length = 0;
};

std::optional<Trim> ParseTrim(const std::string& text) {
  const auto parts = SplitCommas(text);
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  Trim trim;
  const auto start = SecondsToMicroseconds(parts[0]);
  if (!start) return std::nullopt;
  trim.start = *start;
  if (parts.size() == 2) {
    const auto length = SecondsToMicroseconds(parts[1]);
    if (!length) return std::nullopt;
    trim.length = *length;
  }
  return trim;
}

struct Crop {
  int top = 0, bottom = 0, left = 0, right = 0;
};

// Four non-negative whole numbers of source pixels; odd values are taken down to
// even ones, as the crop dialog stores them.
std::optional<Crop> ParseCrop(const std::string& text) {
  const auto parts = SplitCommas(text);
  if (parts.size() != 4) return std::nullopt;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    const auto v = ParseInteger(parts[i]);
    if (!v || *v < 0 || *v > 100000) return std::nullopt;
    values[i] = static_cast<int>(*v) & ~1;
  }
  return Crop{values[0], values[1], values[2], values[3]};
}

void ListFormats(std::ostream& to) {
  to << "valid format codes:\n";
  for (const TCatalogueEntry& e : CatalogueEntries())
    to << "  " << std::setw(3) << e.code << "  " << e.text << '\n';
}

// --out: the folder, made with its parents; when that fails (or it cannot be
// written), the folder-creation message and the default folder.
std::string UsableOutFolder(const std::string& folder) {
  if (platform::CreateFolders(folder) && platform::IsFolderWritable(folder)) return folder;
  const std::string fallback = platform::DefaultFolder();
  ShowWarning("Cannot create output directory:" + folder + ".It will create default directory " + fallback + "!");
  platform::CreateFolders(fallback);
  return fallback;
}

std::string SizeText(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(file), ec);
  if (ec) return "-";
  if (size < 10 * 1024) return std::to_string(size) + " B";
  if (size < 10 * 1024 * 1024) return std::to_string(size / 1024) + " KiB";
  return std::to_string(size / (1024 * 1024)) + " MiB";
}

// Pads to width characters (UTF-8 aware), so non-Latin names keep the columns.
std::string Cell(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  return text + std::string(characters < width ? width - characters : 0, ' ') + "  ";
}

void PrintSummary(std::ostream& out, const std::vector<BatchJobResult>& results) {
  out << Cell("FILE", 32) << Cell("RESULT", 8) << Cell("OUTPUT", 36) << Cell("SIZE", 9) << "TIME\n";
  for (const BatchJobResult& r : results) {
    const std::string name = std::filesystem::path(r.SourceFile).filename().string();
    const std::string result = r.Verdict.Outcome == JobOutcome::DoneWithWarnings ? "warnings"
                               : r.Finished                                        ? "ok"
                               : r.Started && !r.Failed                            ? "stopped"
                                                                                   : "failed";
    const std::string output = r.Finished ? std::filesystem::path(r.DestFile).filename().string() : "-";
    out << Cell(name, 32) << Cell(result, 8) << Cell(output, 36) << Cell(r.Finished ? SizeText(r.DestFile) : "-", 9)
        << (r.Started ? ClockText(r.ElapsedMs) : "-") << '\n';
  }
  for (const BatchJobResult& r : results)
    if (r.Verdict.Outcome == JobOutcome::DoneWithWarnings) out << "warnings: " << r.SourceFile << ": " << VerdictText(r.Verdict) << '\n';
}

}  // namespace

int RunConvertCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Converts files with the stored settings of a catalogue format.", "quadrel-cli convert"};
  std::vector<std::string> files;
  std::string formatText;
  std::string outDir, trimText, cropText, zoom;
  std::string jobsText = kAutoJobsText;
  bool openFolder = false, quiet = false, json = false, dryRun = false;
  app.add_option("--format", formatText, "catalogue format code (default: the stored current format)");
  app.add_option("--out", outDir, "output folder (default: the stored output folder)");
  app.add_option("--trim", trimText, "START[,LENGTH] in seconds, decimals allowed");
  app.add_option("--crop", cropText, "TOP,BOTTOM,LEFT,RIGHT in source pixels (odd values go down to even)");
  app.add_option("--zoom", zoom, "full, lbox or pan")->check(CLI::IsMember({"full", "lbox", "pan"}));
  app.add_option("--jobs", jobsText, "tasks converted at once: auto (one per core, the default) or 1..64");
  app.add_flag("--json", json, "one JSON object per line on standard output for every event");
  app.add_flag("--dry-run", dryRun, "list every source with its output and problems; write nothing");
  app.add_flag("--open-folder", openFolder, "open the output folder after the batch");
  app.add_flag("--quiet", quiet, "no progress bars and no summary");
  app.add_option("FILE", files, "source files and folders (their media files, in name order)")->required();
  app.footer(
      "Effects (the frame hook):\n"
      "  --brightness B (0..512)  --contrast C (-100..100)  --saturation S (0..512)  --exposure X (-255..512)\n"
      "  --text TEXT | --image FILE.bmp  starts a layer; after it: --at X,Y  --font FACE  --size POINTS\n"
      "  --bold  --italic  --color RRGGBB  --background RRGGBB  --opacity 0..255  --seconds START-END\n"
      "Exit status: 0 every job done, 1 a job failed, 2 usage error, 130 interrupted.");

  // The effect options (colours, text and image layers) go first; CLI11 sees the rest.
  CommandArgs rest = args;
  EffectSettings effects;
  if (const std::string problem = TakeEffectOptions(rest, effects); !problem.empty()) {
    err << "quadrel-cli convert: " << problem << '\n';
    return kExitUsage;
  }
  std::vector<std::string> reversed(rest.rbegin(), rest.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "quadrel-cli convert: " << e.what() << '\n' << app.help();
    return kExitUsage;
  }
  const std::optional<int> parsedJobs = ParseJobs(jobsText, MachineCores());
  if (!parsedJobs) {
    err << "quadrel-cli convert: --jobs takes auto or a whole number from 1 to " << kMaxJobs << "\n";
    return kExitUsage;
  }
  const int jobs = *parsedJobs;
  files = ExpandFolders(files);
  std::optional<Trim> trim;
  if (!trimText.empty() && !(trim = ParseTrim(trimText))) {
    err << "quadrel-cli convert: --trim takes START[,LENGTH] in seconds (numbers of 0 or more)\n";
    return kExitUsage;
  }
  std::optional<Crop> crop;
  if (!cropText.empty() && !(crop = ParseCrop(cropText))) {
    err << "quadrel-cli convert: --crop takes TOP,BOTTOM,LEFT,RIGHT (four whole numbers of 0 or more)\n";
    return kExitUsage;
  }

  MainThread();  // this thread is the main thread of the run
  const TGlobalObject global = StartApplicationCore();
  SettingsStore settings(global.SettingsFile());
  const TIniFile formatFile(global.FormatFile());

  int code = settings.FormatCode();
  if (!formatText.empty()) {
    const auto given = ParseInteger(formatText);
    if (!given || !FindEntryByCode(static_cast<int>(std::clamp<int64_t>(*given, -1, 100000)))) {
      err << "quadrel-cli convert: unknown format code " << formatText << "\n";
      ListFormats(err);
      return kExitUsage;
    }
    code = static_cast<int>(*given);
  }

  TFFmpegEngine engine;
  if (!engine.LoadLibraries(MediaLibraryFolder())) {
    err << "quadrel-cli convert: " << engine.LastErrorText() << '\n';
    return kExitFailed;
  }

  if (dryRun)
    return RunDryRun({files, code, ReadFileExt(formatFile, code), outDir.empty() ? settings.OutPutDir() : outDir},
                     engine.Probe(), out, json);

  BatchOverrides overrides;
  overrides.FormatCode = code;
  overrides.ZoomMode = zoom;
  if (!outDir.empty()) {
    // Settled once, so the folder message is shown at most once.
    auto folder = std::make_shared<std::optional<std::string>>();
    overrides.OutputFolder = [folder, outDir] {
      if (!*folder) *folder = UsableOutFolder(outDir);
      return **folder;
    };
  } else {
    overrides.OutputFolder = [&settings] { return UsableFolder(settings, settings_key::kOutPutDir); };
  }

  JobList list;
  AddFilesFormat addFormat;
  addFormat.FormatCode = code;
  addFormat.FileExt = ReadFileExt(formatFile, code);
  addFormat.ZoomMode = zoom.empty() ? ReadZoomMode(settings.Ini(), code) : zoom;
  addFormat.OutputFolder = overrides.OutputFolder;
  const AddFilesResult added = AddFiles(list, engine, addFormat, files);

  std::vector<BatchJobResult> skipped;
  for (const SkippedFile& s : added.Skipped) {
    if (s.Reason.empty()) continue;  // a folder or a file named twice
    err << "Cannot open " << s.Path << ": " << s.Reason << '\n';
    BatchJobResult r;
    r.SourceFile = s.Path;
    r.Failed = true;
    r.Message = s.Reason;
    r.Verdict = {JobOutcome::Failed, {}, "cannot open the source: " + s.Reason, -1};
    skipped.push_back(std::move(r));
  }
  for (const SkippedFile& s : added.Skipped) {
    if (s.Reason.empty()) err << "Skipped " << s.Path << ": a folder or already in the list\n";
  }

  for (int row = 0; row < list.Count(); ++row) {
    TlvFilesRecord& job = list.Record(row);
    if (trim) {
      job.TrimStart = trim->start;
      job.TrimDuration = trim->length;
    }
    if (crop) {
      job.CropTop = crop->top;
      job.CropBottom = crop->bottom;
      job.CropLeft = crop->left;
      job.CropRight = crop->right;
    }
    if (effects.Any()) {
      int width = 0, height = 0;
      TVideoStreamInfo video;
      if (engine.Probe().LoadFile(job.SourceFile) && engine.Probe().GetVideoStreamInfo(-1, video)) {
        width = video.Width;
        height = video.Height;
      }
      engine.Probe().CloseFile();
      if (const std::string problem = ApplyEffectOptions(effects, job, width, height); !problem.empty()) {
        err << "quadrel-cli convert: " << problem << '\n';
        return kExitUsage;
      }
    }
  }
  list.CheckAll();

  BatchController controller(engine, list, settings, global.FormatFile());
  controller.SetOverrides(overrides);
  if (effects.Any()) controller.SetHookHandler(EngineCustomHook());

  std::vector<BatchJobResult> results;
  if (json)
    for (const BatchJobResult& r : skipped) out << JobResultEventLine(r) << '\n';
  gInterrupted.store(false);
  if (!list.Empty()) {
    bool started = false;
    try {
      started = controller.Start();
    } catch (const FFmpegException& e) {
      err << "quadrel-cli convert: " << e.what() << '\n';
      return kExitFailed;
    }
    if (json)  // jobs that cannot run have their reasons before the run
      for (const BatchJobResult& r : controller.Results())
        if (!r.Started) out << JobResultEventLine(r) << '\n';
    if (started) {
      ConsoleProgressView view(err, !quiet && isatty(STDERR_FILENO), openFolder);
      JsonEventsView jsonView(out);
      jsonView.SetJobs(controller.Results());
      jsonView.SetJobsAtOnce(std::min(jobs, controller.TaskCount()));
      struct QuietView final : BatchProgressView {
        explicit QuietView(bool open) : open(open) {}
        void BatchStarted(int) override {}
        void ShowProgress(const BatchProgress&) override {}
        void JobEnded(const BatchJobResult&) override {}
        void BatchEnded() override {}
        bool OpenFolderAfter() const override { return open; }
        bool ShutDownAfter() const override { return false; }
        bool open;
      } quietView(openFolder);
      auto previous = std::signal(SIGINT, OnInterrupt);
      BatchProgressView& shown = json ? static_cast<BatchProgressView&>(jsonView)
                                 : quiet ? static_cast<BatchProgressView&>(quietView)
                                         : static_cast<BatchProgressView&>(view);
      controller.Begin(shown, jobs);
      controller.WaitUntilEnded([] { return gInterrupted.load(); });
      std::signal(SIGINT, previous);
    }
    results = controller.Results();
  }
  results.insert(results.begin(), skipped.begin(), skipped.end());
  // In the order the files were named.
  std::stable_sort(results.begin(), results.end(), [&files](const BatchJobResult& a, const BatchJobResult& b) {
    auto position = [&files](const std::string& path) { return std::find(files.begin(), files.end(), path) - files.begin(); };
    return position(a.SourceFile) < position(b.SourceFile);
  });

  bool allFinished = !results.empty();
  for (const BatchJobResult& r : results) {
    if (r.Finished) continue;
    allFinished = false;
    err << "Failed: " << r.SourceFile << ": " << (r.Message.empty() ? "not converted" : r.Message) << '\n';
  }
  if (results.empty()) err << "quadrel-cli convert: no file to convert\n";
  const int status = gInterrupted.load() ? kExitInterrupted : allFinished ? kExitOk : kExitFailed;
  if (json) {
    BatchCounts counts;
    for (const BatchJobResult& r : results) counts.Count(r);
    out << SummaryEventLine(counts, gInterrupted.load(), status) << '\n';
  } else if (!quiet && !results.empty()) {
    PrintSummary(out, results);
  }
  return status;
}

}  // namespace quadrel::cli
