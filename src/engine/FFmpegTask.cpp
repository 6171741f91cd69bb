/*
 * Implements one conversion task. The configuration calls open inputs and outputs into a
 * TaskState, and Run prepares the run, drives the packet loop, writes trailers, cleans up and
 * reports through Finish. The task's callbacks are bound into RunStages by MakeStages only when
 * the run starts. Run and TerminateUnstarted each act once: a running or terminated task returns
 * at once. Both end by calling OnTerminate. Cleanup frees codecs before outputs, and inputs stay
 * open until the task is destroyed.
 */
#include "engine/FFmpegTask.h"

#include <filesystem>
#include <optional>

#include "engine/FFmpegException.h"
#include "engine/InputOpener.h"
#include "engine/OptionTable.h"
#include "engine/OutputOpener.h"
#include "engine/PacketLoop.h"
#include "engine/PreviewStage.h"
#include "engine/Previewer.h"
#include "engine/RunPreparation.h"
#include "engine/RunProgress.h"
#include "engine/RunStages.h"
#include "engine/TaskLog.h"
#include "engine/TaskState.h"
#include "engine/support/CodecLock.h"
#include "engine/support/FFLogger.h"
#include "engine/support/FFUtils.h"

namespace quadrel {

TaskState::TaskState() = default;
TaskState::~TaskState() = default;

namespace {

void CloseCodecs(TaskState& state) {
  // Holds CodecLock so that freeing codecs is serialized with every other holder of that lock.
  std::lock_guard lock(CodecLock());
  for (auto& out : state.outputStreams) {
    if (out->encoder) av_freep(&out->encoder->stats_in);  // the second pass's log is ours to free
    out->encoder.reset();
  }
  for (InputStream& in : state.inputStreams) in.decoder.reset();
}

// Closes every output file; deletes those that hold nothing (0 bytes) and, after a
// failed or stopped run, those that never got a packet (header only). Returns the first
// error of closing a file (its last bytes not written), empty when none.
std::string CloseOutputs(TaskState& state, bool keepHeaderOnly) {
  std::string failure;
  for (auto& output : state.outputs) {
    if (!output->context) continue;
    // Read before the context is reset, because the format flags and pb are gone afterwards.
    const bool hasFile = !(output->context->oformat->flags & AVFMT_NOFILE) && output->context->pb;
    const bool noPacket = !output->packetWritten;
    output->context.reset();
    if (output->io) {
      AVIOContext* io = output->io.release();
      // Only the first closing error is kept. If two outputs fail to close, the message names the
      // first file.
      if (const int result = CloseOutputIO(io); result < 0 && failure.empty())
        failure = ErrorText(output->fileName, result);
    }
    std::error_code ec;
    // Only a plain file of ours is taken away: never a device or a pipe named as the output.
    if (!hasFile || !std::filesystem::is_regular_file(output->fileName, ec)) continue;
    const auto size = std::filesystem::file_size(output->fileName, ec);
    // A 0-byte file is always removed. A file with a header but no packet is removed unless
    // keepHeaderOnly is set. For example, a stopped run with no packet written removes that file.
    if ((!ec && size == 0) || (noPacket && !keepHeaderOnly)) std::filesystem::remove(output->fileName, ec);
  }
  return failure;
}

// The inputs stay open until the task is destroyed: probes attached to them stay valid.
// Returns the first error of closing an output file, empty when none.
std::string CleanUp(TaskState& state, bool keepHeaderOnly) {
  // Codecs are closed while the output streams that hold them still exist, and before the output
  // files are closed.
  CloseCodecs(state);
  state.outputStreams.clear();
  std::string failure = CloseOutputs(state, keepHeaderOnly);
  state.outputs.clear();
  state.inputStreams.clear();
  state.settings.videoHooks.clear();
  return failure;
}

}  // namespace

TCustomFFmpeg::TCustomFFmpeg(int taskIndex)
    : taskIndex_(taskIndex), state_(std::make_unique<TaskState>()), preview_(std::make_unique<PreviewStage>()) {}

TCustomFFmpeg::~TCustomFFmpeg() {
  try {
    // Passes false, so header-only outputs are removed here too. Inputs are cleared last, so a
    // probe stays valid until now. Any exception is swallowed to keep the destructor from
    // throwing.
    CleanUp(*state_, false);
    preview_->Close();
    state_->inputs.clear();
  } catch (...) {
  }
}

TaskSettings& TCustomFFmpeg::Settings() { return state_->settings; }
const TaskSettings& TCustomFFmpeg::Settings() const { return state_->settings; }

void TCustomFFmpeg::SetOption(const std::string& name, const std::string& value) {
  quadrel::SetOption(state_->settings, *this, name, value);
}

bool TCustomFFmpeg::AddInput(const std::string& fileName, const TInputOptions* options) {
  if (options) {
    // Works on a copy so that an empty FileName can be filled in without changing the caller's
    // record.
    TInputOptions copy = *options;
    if (copy.FileName.empty()) copy.FileName = fileName;
    ApplyInputOptions(state_->settings, *this, copy);
  }
  return OpenInput(fileName);
}

bool TCustomFFmpeg::AddOutput(const std::string& fileName, const TOutputOptions* options) {
  // Checked before any option is applied, so a refused output leaves the settings untouched.
  if (OutputCount() >= kMaxOutputFiles) {
    lastErrorText_ = Printf("max output files %d reached", kMaxOutputFiles);
    return false;
  }
  auto& records = state_->settings.outputOptions;
  OutputOptionPlan plan;
  if (options) {
    TOutputOptions copy = *options;
    if (copy.FileName.empty()) copy.FileName = fileName;
    plan = ApplyOutputOptions(state_->settings, *this, copy);
  } else {
    // With no record, outputOptions is first fitted to one entry per existing output, and then one
    // default entry is added for this output. For example, with 2 outputs and 1 record, the list
    // grows to 2 and then to 3.
    records.resize(OutputCount());
    records.emplace_back();
  }
  if (OpenOutput(fileName) < 0) {
    // On failure, the entry added for this output is dropped, so the records again match
    // OutputCount.
    if (static_cast<int>(records.size()) > OutputCount()) records.resize(OutputCount());
    return false;
  }
  if (options) ApplyOutputStreamOptions(state_->settings, *this, plan);
  return true;
}

bool TCustomFFmpeg::OpenInput(const std::string& fileName) {
  std::string error;
  if (OpenInputFile(*state_, fileName, error)) return true;
  lastErrorText_ = error;
  return false;
}

int TCustomFFmpeg::OpenOutput(const std::string& fileName) {
  std::string error;
  const bool hook = state_->settings.pending.customHook;
  // The pending hook request is consumed here whether or not the open succeeds. It connects the
  // hook only when this output opens.
  state_->settings.pending.customHook = false;
  const int count = OpenOutputFile(*state_, fileName, error);
  if (count < 0) {
    lastErrorText_ = error;
    return -1;
  }
  if (hook) state_->hookConnected = true;
  return count;
}

int TCustomFFmpeg::InputCount() const { return static_cast<int>(state_->inputs.size()); }
int TCustomFFmpeg::OutputCount() const { return static_cast<int>(state_->outputs.size()); }

AVFormatContext* TCustomFFmpeg::InputContext(int index) const {
  if (index < 0 || index >= InputCount()) return nullptr;
  return state_->inputs[index].context.get();
}

std::vector<AVRational> TCustomFFmpeg::InputVideoFrameRates() const {
  std::vector<AVRational> rates;
  for (const InputFile& input : state_->inputs)
    for (unsigned i = 0; i < input.context->nb_streams; ++i) {
      const AVStream* stream = input.context->streams[i];
      if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
      // Uses r_frame_rate when its numerator is positive, otherwise avg_frame_rate. A rate that is
      // still unusable becomes {0,1}, so each video stream of each input adds exactly one entry,
      // in order.
      const AVRational rate = stream->r_frame_rate.num > 0 ? stream->r_frame_rate : stream->avg_frame_rate;
      rates.push_back(rate.num > 0 && rate.den > 0 ? rate : AVRational{0, 1});
    }
  return rates;
}

void TCustomFFmpeg::NewStream(AVMediaType kind) { AddOutputStream(*state_, kind); }

bool TCustomFFmpeg::HookConnected() const { return state_->hookConnected; }
void TCustomFFmpeg::ConnectHook(bool connect) { state_->hookConnected = connect; }

void TCustomFFmpeg::SetCodecThreads(int threads) {
  // A negative count is clamped to 0. The value is also copied into the pending settings, so
  // codecs opened after this call use it.
  state_->codecThreads = std::max(0, threads);
  state_->settings.pending.threadCount = state_->codecThreads;
}
int TCustomFFmpeg::CodecThreads() const { return state_->codecThreads; }
void TCustomFFmpeg::SetVerbosity(int verbosity) { state_->settings.task.verbosity = verbosity; }
int TCustomFFmpeg::Verbosity() const { return state_->settings.task.verbosity; }
void TCustomFFmpeg::SetProgressInterval(int64_t microseconds) { state_->progressInterval = microseconds; }

void TCustomFFmpeg::SetPreviewFlags(int flags) { preview_->SetFlags(flags); }
int TCustomFFmpeg::PreviewFlags() const { return preview_->Flags(); }

std::string TCustomFFmpeg::FailureMessage() const {
  std::lock_guard<std::mutex> lock(failureLock_);
  return failureMessage_;
}

int TCustomFFmpeg::DamagedPackets() const { return state_->figures.damagedPackets; }

void TCustomFFmpeg::Finish(bool failed, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(failureLock_);
    failureMessage_ = message;
  }
  failed_.store(failed);
  // finished_ is true only for a run that neither failed nor was asked to stop. All flags are
  // stored before OnTerminate, so the handler sees the final state.
  finished_.store(!failed && !stopRequested_.load());
  running_.store(false);
  terminated_.store(true);
  if (OnTerminate) OnTerminate(*this);
}

void TCustomFFmpeg::CleanUpWithoutRun() {
  try {
    CleanUp(*state_, false);
  } catch (...) {
  }
  preview_->Close();
}

void TCustomFFmpeg::MakeStages(std::optional<RunStages>& stages) {
  FrameHookStage::Hook frameHook;
  // Each event is wrapped only when its callback is set. Otherwise an empty function reaches the
  // stage.
  if (OnFrameHook)
    frameHook = [this](Bitmap24& bitmap, bool& stopHook, bool& update, int64_t pts, int frameNumber) {
      OnFrameHook(*this, bitmap, stopHook, update, pts, frameNumber);
    };
  PreviewStage::BitmapSink previewSink;
  if (OnPreviewBitmap)
    previewSink = [this](Bitmap24& bitmap, int64_t pts, int frameNumber) {
      OnPreviewBitmap(*this, bitmap, pts, frameNumber);
    };
  RunProgress::Sink progressSink;
  if (OnProgress) progressSink = [this](const TProgressInfo& progress) { OnProgress(*this, progress); };
  stages.emplace(stopRequested_, OnPauseCheck, state_->settings.task, state_->progressInterval, taskIndex_, *preview_,
                 std::move(frameHook), std::move(previewSink), std::move(progressSink));
}

void TCustomFFmpeg::TerminateUnstarted() {
  // A task that is running or already terminated is left alone, so its termination is reported
  // only once.
  if (running_.load() || terminated_.load()) return;
  const LogLinePrefix lineName(Printf("[task %d] ", taskIndex_));
  CleanUpWithoutRun();
  finished_.store(false);
  running_.store(false);
  terminated_.store(true);
  if (OnTerminate) OnTerminate(*this);
}

void TCustomFFmpeg::Run() {
  if (running_.load() || terminated_.load()) return;
  const LogLinePrefix lineName(Printf("[task %d] ", taskIndex_));
  // Outputs are checked first, so a task with neither inputs nor outputs reports the missing
  // output.
  const char* missing = OutputCount() == 0  ? "At least one output file must be specified"
                        : InputCount() == 0 ? "At least one input file must be specified"
                                            : nullptr;
  if (missing) {
    CleanUpWithoutRun();
    TaskLog(TaskLogLevel::Quiet, missing);
    Finish(true, missing);
    return;
  }
  running_.store(true);
  finished_.store(false);
  failed_.store(false);
  bool failed = false;
  std::string message;
  // Every error is logged, but only the first becomes the failure message.
  auto fail = [&](const std::string& text) {
    TaskLog(TaskLogLevel::Quiet, text);
    if (!failed) message = text;
    failed = true;
  };
  std::optional<RunStages> stages;
  try {
    PrepareRun(*state_, preview_->Flags());
    MakeStages(stages);
    RunPacketLoop(*state_, *stages);
    stages->progress.ReportFinal(ProgressSourcesOf(*state_));
  } catch (const std::bad_alloc&) {
    fail("Not enough memory");
  } catch (const std::exception& e) {
    fail(e.what());
  }
  // What was written stays playable: the trailer goes out also after a stop or an error.
  try {
    // Runs even when the loop threw. A trailer error still marks the run as failed.
    WriteTrailers(*state_);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  try {
    // Header-only outputs are kept only after a run that neither failed nor was stopped. An error
    // in closing a file fails the run.
    if (const std::string closing = CleanUp(*state_, !failed && !stopRequested_.load()); !closing.empty())
      fail(closing);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  // The stages hold a reference to the preview, so they are destroyed before the preview is
  // closed.
  stages.reset();
  preview_->Close();
  Finish(failed, message);
}

TFFmpeg::TFFmpeg(int taskIndex) : TCustomFFmpeg(taskIndex) {}
TFFmpeg::~TFFmpeg() = default;

bool TFFmpeg::AddInput(const std::string& fileName, const TInputOptions* options) {
  // Refuses a second input before any of its options are applied.
  if (InputCount() >= 1) {
    SetLastErrorText("A task takes exactly one input file");
    return false;
  }
  return TCustomFFmpeg::AddInput(fileName, options);
}

}  // namespace quadrel
