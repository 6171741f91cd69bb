// quadrel-cli convert: parses the request, adds the files as the job list does,
// plans and runs the batch with the application's controller, option builder
// and settings, and sums up what happened.
#include <unistd.h>

#include <algorithm>
#include <ostream>

#include "app/FolderRules.h"
#include "app/SettingsStore.h"
#include "app/Startup.h"
#include "batch/AddFiles.h"
#include "batch/BatchController.h"
#include "batch/ConsoleProgressView.h"
#include "batch/FormatSections.h"
#include "batch/MediaFolder.h"
#include "batch/StoppedOutputs.h"
#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/ConvertRequest.h"
#include "cli/ConvertSummary.h"
#include "cli/DryRun.h"
#include "cli/InterruptSignals.h"
#include "cli/JsonEvents.h"
#include "edit/EngineCustomHook.h"
#include "engine/FFmpegEngine.h"
#include "engine/FFmpegException.h"
#include "engine/support/MainThread.h"
#include "platform/ConfigFolder.h"
#include "platform/Folders.h"

namespace quadrel::cli {
namespace {

constexpr const char* kName = "quadrel-cli convert: ";

// The folder the outputs go to, settled once. A folder typed with --out must be
// usable as it is; the stored one falls back to the default folder with the
// application's message. Empty when --out cannot be used. A dry run makes nothing:
// it plans with the folder as given or stored.
std::string OutputFolder(const ConvertRequest& request, SettingsStore& settings, std::ostream& err) {
  if (request.DryRun) return request.OutDir.empty() ? settings.Folder(settings_key::kOutPutDir) : request.OutDir;
  if (request.OutDir.empty()) return UsableFolder(settings, settings_key::kOutPutDir);
  std::string reason;
  if (!platform::CreateFolders(request.OutDir, &reason)) {
    err << kName << "cannot make the output folder " << request.OutDir << (reason.empty() ? "" : ": " + reason)
        << "\nChoose a folder you can write to with --out.\n";
    return {};
  }
  if (!platform::IsFolderWritable(request.OutDir)) {
    err << kName << "cannot write into the output folder " << request.OutDir
        << "\nChoose a folder you can write to with --out.\n";
    return {};
  }
  return request.OutDir;
}

// Adds the files; what could not be added is kept as failed results (told with the others at the end).
std::vector<BatchJobResult> AddSources(JobList& list, TFFmpegEngine& engine, const AddFilesFormat& format,
                                       const std::vector<std::string>& files, std::ostream& err) {
  const AddFilesResult added = AddFiles(list, engine, format, files);
  std::vector<BatchJobResult> skipped;
  for (const SkippedFile& s : added.Skipped) {
    if (s.Reason.empty()) {
      err << "Skipped " << s.Path << ": a folder or already in the list\n";
      continue;
    }
    BatchJobResult& r = skipped.emplace_back();
    r.SourceFile = s.Path;
    r.Failed = true;
    r.Message = s.Reason;
    r.Verdict = {JobOutcome::Failed, {}, kCannotOpenText + s.Reason, -1};
  }
  return skipped;
}

// Gives every job the request's trim, crop and effects. Returns a usage error text.
std::string EditJobs(JobList& list, const ConvertRequest& request) {
  for (int row = 0; row < list.Count(); ++row) {
    TlvFilesRecord& job = list.Record(row);
    if (request.Trim) {
      job.TrimStart = request.Trim->Start;
      job.TrimDuration = request.Trim->Length;
    }
    if (request.Crop) {
      job.CropTop = request.Crop->Top;
      job.CropBottom = request.Crop->Bottom;
      job.CropLeft = request.Crop->Left;
      job.CropRight = request.Crop->Right;
    }
    if (!request.Effects.Any()) continue;
    const SourcePicture& picture = list.Facts(row).Picture;
    if (std::string problem = ApplyEffectOptions(request.Effects, job, picture.Width, picture.Height); !problem.empty())
      return problem;
  }
  list.CheckAll();
  return {};
}

// A view that shows nothing (--quiet).
struct QuietView final : BatchProgressView {
  explicit QuietView(bool open) : open(open) {}
  void BatchStarted(int) override {}
  void ShowProgress(const BatchProgress&) override {}
  void JobEnded(const BatchJobResult&) override {}
  void BatchEnded() override {}
  bool OpenFolderAfter() const override { return open; }
  bool ShutDownAfter() const override { return false; }
  bool open;
};

// Runs the planned batch until it ends or a stop signal arrives. True when it was interrupted.
bool RunBatch(BatchController& controller, const ConvertRequest& request, std::ostream& out, std::ostream& err) {
  ConsoleProgressView view(err, !request.Quiet && isatty(STDERR_FILENO), request.OpenFolder, false,
                           TerminalColumns(STDERR_FILENO));
  QuietView quietView(request.OpenFolder);
  JsonEventsView jsonView(out, request.OpenFolder);
  jsonView.SetJobs(controller.Results());
  jsonView.SetJobsAtOnce(std::min(request.Jobs, controller.TaskCount()));
  BatchProgressView& shown = request.Json    ? static_cast<BatchProgressView&>(jsonView)
                             : request.Quiet ? static_cast<BatchProgressView&>(quietView)
                                             : view;
  InterruptSignals signals;
  controller.Begin(shown, request.Jobs);
  controller.WaitUntilEnded([] { return InterruptSignals::Received(); });
  return InterruptSignals::Received();
}

// The failed jobs on err, the table on out; the exit status.
int Summarise(std::vector<BatchJobResult> results, const ConvertRequest& request, bool interrupted,
              std::ostream& out, std::ostream& err) {
  InNamedOrder(results, request.Files, [](const BatchJobResult& r) { return r.SourceFile; });
  if (interrupted) RemoveUnfinishedOutputs(results);
  bool allFinished = !results.empty();
  for (const BatchJobResult& r : results) {
    if (r.Finished) continue;
    allFinished = false;
    err << (r.Started && !r.Failed ? "Stopped: " : "Failed: ")
        << FileAndReason(r.SourceFile, r.Message.empty() ? "not converted" : r.Message) << '\n';
  }
  if (results.empty()) err << kName << "no file to convert\n";
  const int status = interrupted ? kExitInterrupted : allFinished ? kExitOk : kExitFailed;
  if (request.Json) {
    BatchCounts counts;
    for (const BatchJobResult& r : results) counts.Count(r);
    out << SummaryEventLine(counts, interrupted, status) << '\n';
  } else if (!request.Quiet && !results.empty()) {
    PrintSummary(out, results, TerminalColumns(STDOUT_FILENO));
  }
  return status;
}

}  // namespace

int RunConvertCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  int status = kExitOk;
  std::optional<ConvertRequest> request = ParseConvertRequest(args, out, err, status);
  if (!request) return status;
  request->Files = ExpandFolders(request->Files);

  MainThread();  // this thread is the main thread of the run
  const TGlobalObject global = StartApplicationCore();
  SettingsStore settings(global.SettingsFile());
  const std::string folder = OutputFolder(*request, settings, err);
  if (folder.empty()) return kExitUsage;
  TFFmpegEngine engine;
  if (!engine.LoadLibraries(MediaLibraryFolder())) {
    err << kName << engine.LastErrorText() << '\n';
    return kExitFailed;
  }

  const int code = request->FormatCode.value_or(settings.FormatCode());
  const AddFilesFormat addFormat{code, ReadFileExt(TIniFile(global.FormatFile()), code),
                                 request->Zoom.empty() ? ReadZoomMode(settings.Ini(), code) : request->Zoom,
                                 [folder] { return folder; }};
  JobList list;
  std::vector<BatchJobResult> results = AddSources(list, engine, addFormat, request->Files, err);
  if (const std::string problem = EditJobs(list, *request); !problem.empty()) {
    err << kName << problem << '\n';
    return kExitUsage;
  }

  BatchController controller(engine, list, settings, global.FormatFile());
  controller.SetOverrides({code, request->Zoom, [folder] { return folder; }});
  if (request->Effects.Any()) controller.SetHookHandler(EngineCustomHook());
  if (request->DryRun) return RunDryRun(controller.MakePlan(), results, request->Files, request->Json, out);
  bool started = false;
  try {
    started = !list.Empty() && controller.Start();
  } catch (const FFmpegException& e) {
    err << kName << e.what() << '\n';
    return kExitFailed;
  }
  for (const PlannedJob& job : controller.Plan().Jobs)
    for (const std::string& note : job.Notes) err << "Note: " << job.SourceFile << ' ' << note << '\n';
  if (request->Json) {  // the jobs that cannot run are told before the run
    for (const BatchJobResult& r : results) out << JobResultEventLine(r) << '\n';
    for (const BatchJobResult& r : controller.Results())
      if (!r.Started) out << JobResultEventLine(r) << '\n';
  }
  const bool interrupted = started && RunBatch(controller, *request, out, err);
  const std::vector<BatchJobResult>& ran = controller.Results();
  results.insert(results.end(), ran.begin(), ran.end());
  return Summarise(std::move(results), *request, interrupted, out, err);
}

}  // namespace quadrel::cli
