// quadrel-cli engine [INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS] OUTPUT: converts one
// file through the engine component, the way the application runs a job.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/EngineArguments.h"
#include "cli/ConvertSummary.h"
#include "cli/EngineProgressLine.h"
#include "cli/InterruptSignals.h"
#include "engine/OptionTable.h"
#include "engine/FFmpegEngine.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFLogger.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"
#include "engine/support/FFUtils.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace quadrel::cli {
namespace {

constexpr const char* kUsage =
    "usage: quadrel-cli engine [INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS] OUTPUT [--threads N] [--quiet] [--log LEVEL]\n";

// Sends the log collector's lines to err while the command runs.
class LogToStream {
 public:
  // With an empty level nothing is changed and the destructor restores nothing. Otherwise the
  // logger's level and delivery setting are saved before being replaced. The caller treats an
  // exception from here as a bad log level.
  LogToStream(const std::string& level, std::ostream& err, std::mutex& errLock) {
    if (level.empty()) return;
    TFFLogger& logger = TFFLogger::Instance();
    previousLevel_ = logger.LogLevel();
    previousTrigger_ = logger.TriggerEventInMainThread();
    logger.SetLogLevelText(level);
    // Messages are then handled on the thread that logs them, which is why the handler takes
    // errLock.
    logger.SetTriggerEventInMainThread(false);
    // The handler holds references to err and errLock, so both must outlive this object;
    // RunEngineCommand declares them before it.
    logger.SetOnLog([&err, &errLock](TFFLogger*, uint32_t, TLogLevel, const std::string& message) {
      std::lock_guard<std::mutex> guard(errLock);
      err << message;
      if (message.empty() || message.back() != '\n') err << '\n';
    });
    installed_ = true;
  }
  // Removes the handler before restoring the level, so no message reaches err afterwards.
  ~LogToStream() {
    if (!installed_) return;
    TFFLogger& logger = TFFLogger::Instance();
    logger.SetOnLog(nullptr);
    logger.SetLogLevel(previousLevel_);
    logger.SetTriggerEventInMainThread(previousTrigger_);
  }
  LogToStream(const LogToStream&) = delete;
  LogToStream& operator=(const LogToStream&) = delete;

 private:
  bool installed_ = false;
  TLogLevel previousLevel_ = llInfo;
  bool previousTrigger_ = true;
};

// What the events reported; guarded by lock.
struct RunReport {
  std::mutex lock;
  TTerminateInfo result;
  TProgressInfo last;
  bool haveProgress = false;
  std::atomic<bool> allDone{false};
};

// The first option that would not take, as a usage error text; empty when all would.
std::string OptionProblem(const EngineArguments& arguments) {
  for (const std::string* text : {&arguments.inputOptions, &arguments.outputOptions}) {
    for (const auto& [name, value] : ParseOptionText(*text)) {
      if (name.empty()) continue;
      if (std::string problem = CheckOption(name, value); !problem.empty()) return problem;
    }
  }
  return {};
}

// The input's start time ("-ss") in microseconds, 0 when none is given.
int64_t StartTime(const EngineArguments& arguments) {
  int64_t start = 0;
  for (const auto& [name, value] : ParseOptionText(arguments.inputOptions)) {
    // av_parse_time reads the value as a duration in microseconds; the last -ss wins, and one it
    // cannot read resets the start to 0, which turns the end check off.
    if (name == "ss" && av_parse_time(&start, value.c_str(), 1) < 0) start = 0;
  }
  return start;
}

// A start past the input's end would write a file with nothing in it.
std::string StartProblem(TFFmpegEngine& engine, int32_t task, const EngineArguments& arguments) {
  TFileStreamInfo info;
  TAVProbe* probe = engine.InputProbe(task, 0);
  const int64_t start = StartTime(arguments);
  // No problem is reported when the start, the probe or the duration is unknown, or when the start
  // lies before the end; with -ss 20 on a 10-second input, 20000000 is not below 10000000, so the
  // run is refused.
  if (start <= 0 || !probe || !probe->GetFileStreamInfo(info) || info.Duration <= 0 || start < info.Duration) return {};
  return "-ss " + TimeText(start) + " starts after the end of the input (" + TimeText(info.Duration) +
         "): there is nothing to convert.";
}

// True when the output holds at least one stream with some length.
bool HoldsSomething(const std::string& file) {
  TAVProbe probe;
  TFileStreamInfo info;
  return probe.LoadFile(file) && probe.StreamCount() > 0 && probe.GetFileStreamInfo(info) && info.Duration > 0;
}

}  // namespace

// Usage errors (arguments, log level, options) return kExitUsage and engine errors return
// kExitFailed. The options are checked only after the libraries have loaded. An interrupt returns
// kExitInterrupted.
int RunEngineCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = ParseEngineArguments(args, error);
  if (!parsed) {
    err << "quadrel-cli engine: " << error << '\n' << kUsage;
    return kExitUsage;
  }
  std::mutex errLock;
  // An optional, so an exception from the constructor can be caught here, while a constructed
  // logger redirection is still undone by its destructor at every return.
  std::optional<LogToStream> log;
  try {
    log.emplace(parsed->logLevel, err, errLock);
  } catch (const std::exception& e) {
    err << "quadrel-cli engine: bad log level '" << parsed->logLevel << "': " << e.what() << '\n' << kUsage;
    return kExitUsage;
  }

  TFFmpegEngine engine;
  engine.SetCodecThreads(parsed->codecThreads);
  if (!engine.LoadLibraries(DefaultLibraryFolder())) {
    err << engine.LastErrorText() << '\n';
    return kExitFailed;
  }
  if (const std::string problem = OptionProblem(*parsed); !problem.empty()) {
    err << "quadrel-cli engine: " << problem << '\n' << kUsage;
    return kExitUsage;
  }
  TInputOptions input;
  input.ExtOptions = parsed->inputOptions;
  const int32_t task = engine.AddTask(parsed->input, input);
  if (task < 0) {
    err << engine.LastErrorText() << '\n';
    return kExitFailed;
  }
  if (const std::string problem = StartProblem(engine, task, *parsed); !problem.empty()) {
    err << "quadrel-cli engine: " << problem << '\n';
    return kExitFailed;
  }
  TOutputOptions output;
  output.ExtOptions = parsed->outputOptions;
  if (!engine.SetOutputFile(task, parsed->output, output)) {
    err << engine.LastErrorText() << '\n';
    return kExitFailed;
  }

  RunReport report;
  bool interrupted = false;
  const auto started = std::chrono::steady_clock::now();
  bool lineShown = false;
  // Progress arrives on this (the main) thread while the worker waits.
  engine.OnProgress = [&](TCustomFFmpegEngine&, PProgressInfo info) {
    {
      std::lock_guard<std::mutex> guard(report.lock);
      report.last = *info;
      report.haveProgress = true;
    }
    // Progress with a negative FileIndex is stored for the final statistics but not printed.
    if (parsed->quiet || info->FileIndex < 0) return;
    std::lock_guard<std::mutex> guard(errLock);
    // The carriage return redraws the same line; lineShown makes the end write a newline before
    // the statistics.
    err << '\r' << ProgressLine(*info, std::chrono::steady_clock::now() - started) << std::flush;
    lineShown = true;
  };
  // Termination arrives on the engine's delivery thread.
  engine.OnTerminate = [&](TCustomFFmpegEngine&, const TTerminateInfo& info) {
    // A negative TaskIndex marks the event that ends the whole run; it only sets allDone, which
    // ends the main loop.
    if (info.TaskIndex >= 0) {
      std::lock_guard<std::mutex> guard(report.lock);
      report.result = info;
    } else {
      report.allDone.store(true);
    }
  };

  {
    // Interrupts are caught only while this block runs the task.
    InterruptSignals signals;
    engine.StartTask(1);
    bool stopping = false;
    while (!report.allDone.load()) {
      // The first interrupt asks the engine to stop, once; the loop keeps waiting until the engine
      // reports that it is done.
      if (InterruptSignals::Received() && !stopping) {
        stopping = true;
        engine.Stop(true);
      }
      // Each 50 ms wait delivers main-thread progress events and then rechecks allDone and the
      // interrupt.
      MainThread().WaitAndProcessMessages(std::chrono::milliseconds(50));
    }
    // Handles messages still queued after the last wait, so a late progress event is not lost.
    ProcessPendingMessages();
    interrupted = InterruptSignals::Received();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

  std::lock_guard<std::mutex> guard(report.lock);
  if (!parsed->quiet) {
    std::lock_guard<std::mutex> errGuard(errLock);
    if (lineShown) err << '\n';
    if (report.haveProgress) {
      // The report is made before the trailer goes out: the file's own size is final.
      TProgressInfo last = report.last;
      std::error_code ignored;
      const auto size = std::filesystem::file_size(parsed->output, ignored);
      if (!ignored) {
        // The bit rate is recomputed from the file's real size: 1000000 bytes over 4000000
        // microseconds is 8000000 bits over 4 seconds, giving 2000 kbit/s.
        last.CurrentSize = static_cast<int64_t>(size);
        if (last.CurrentDuration > 0)
          last.BitRate = static_cast<float>(static_cast<double>(size) * 8 / (last.CurrentDuration / 1e6) / 1000);
      }
      err << FinalStatistics(last, elapsed) << '\n';
    }
  }
  if (interrupted) {
    // A partial output is kept only if it has a stream with some duration; otherwise it is
    // removed, ignoring any error.
    if (HoldsSomething(parsed->output)) {
      err << "Stopped: " << parsed->output << " holds what was converted until then.\n";
    } else {
      std::error_code ignored;
      std::filesystem::remove(parsed->output, ignored);
      err << "Stopped before anything was converted; no output file was kept.\n";
    }
    return kExitInterrupted;
  }
  // Without Finished, an exception message is turned into plain words; otherwise a general line is
  // printed.
  if (report.result.Finished) return kExitOk;
  err << (report.result.Exception ? ReasonInPlainWords(report.result.ExceptionMsg)
                                  : std::string("The conversion did not finish."))
      << '\n';
  return kExitFailed;
}

}  // namespace quadrel::cli
