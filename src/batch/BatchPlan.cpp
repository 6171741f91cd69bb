/*
 * Turns each checked source into a planned job for one format. CheckJob records the problems known
 * without opening anything. A job with none then gets a destination name, and BuildJob fills its
 * engine input and output options. Names handed out earlier in the batch are kept in a set given
 * to DestinationName, and a name whose job ends up not running is given back. An error in the
 * format's options stops the plan at that job.
 */
#include "batch/BatchPlan.h"

#include <cstdio>
#include <set>

#include "engine/FFmpegException.h"

namespace quadrel {

namespace {

// "2.5 s": seconds with at most two decimals.
std::string SecondsText(int64_t microseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(microseconds) / 1e6);
  // 2500000 us prints as "2.50" and is trimmed to "2.5"; 3000000 prints as "3.00" and ends as "3".
  // The loop stops at the dot, so the zeros of "10.00" stay.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + " s";
}

// Problems known before the engine opens anything.
void CheckJob(const PlanSource& source, PlannedJob& planned) {
  if (!source.Problem.empty()) planned.Problems.push_back(source.Problem);
  const int64_t length = source.Facts.DurationUs;
  // Only a readable source with a positive length can show this; a trim that starts exactly at the
  // end counts as after it.
  if (source.Facts.Known && length > 0 && source.Job.TrimStart >= length)
    planned.Problems.push_back("the trim starts at " + SecondsText(source.Job.TrimStart) +
                               ", after the end of the source (" + SecondsText(length) + ")");
}

// Options of one job that can run; false when the format's options are wrong.
bool BuildJob(const PlanSource& source, const PlanFormat& format, const AskDefaultSize& askDefaultSize,
              PlannedJob& planned) {
  // A copy, so the format's zoom mode and a cleared crop never reach source.Job.
  TlvFilesRecord job = source.Job;
  job.ZoomMode = format.ZoomMode;
  // An unread source (Known false) counts as having pictures, so its crop is kept.
  const bool picture = source.Facts.Picture.HasVideo || !source.Facts.Known;
  if (!picture && HasCrop(job)) {
    // Picture options mean nothing for a sound-only source.
    planned.Notes.push_back(kNoPictureNote);
    job.CropTop = job.CropBottom = job.CropLeft = job.CropRight = 0;
  }
  TInputOptions& input = planned.Input;
  input.FileName = source.Job.SourceFile;
  // Only a TrimStart of 0 or more becomes the input's start time.
  if (job.TrimStart >= 0) input.StartTime = job.TrimStart;
  TOutputOptions& output = planned.Output;
  output.FileName = planned.DestFile;
  if (job.TrimDuration > 0) output.RecordingTime = job.TrimDuration;
  if (HasCrop(job)) {
    output.CropTop = job.CropTop;
    output.CropBottom = job.CropBottom;
    output.CropLeft = job.CropLeft;
    output.CropRight = job.CropRight;
  }
  // A throw means the format's stored options are wrong. OptionError is set and false returned,
  // which makes PlanBatch stop at this job.
  try {
    BuildOptions(job, format.Sections, source.Facts.Picture, output, input, askDefaultSize);
  } catch (const FFmpegException& e) {
    planned.Problems.push_back(e.what());
    planned.OptionError = true;
    return false;
  }
  // A sound-only output of a readable source without sound is a problem found only once the
  // options are built.
  if (output.DisableVideo && source.Facts.Known && !source.Facts.HasAudio)
    planned.Problems.push_back("the source has no sound, and this format holds only sound");
  output.CustomHook = !IsEffectFree(job);
  return true;
}

}  // namespace

BatchPlan PlanBatch(const std::vector<PlanSource>& sources, const PlanFormat& format,
                    const AskDefaultSize& askDefaultSize, const NameTaken& taken) {
  BatchPlan plan;
  plan.FormatCode = format.Code;
  plan.OutputFolder = format.OutputFolder;
  // Grows with each destination handed out, so a later source's name is chosen around the earlier
  // ones.
  std::set<std::string> reserved;  // destinations handed out in this batch
  for (const PlanSource& source : sources) {
    PlannedJob& planned = plan.Jobs.emplace_back();
    planned.Row = source.Row;
    planned.SourceFile = source.Job.SourceFile;
    planned.ZoomMode = format.ZoomMode;
    CheckJob(source, planned);
    // A job failing CheckJob keeps an empty DestFile and reserves no name.
    if (!planned.Runs()) continue;
    planned.DestFile = DestinationName(format.OutputFolder, source.Job.SourceFile, "." + format.FileExt, reserved, taken);
    reserved.insert(planned.DestFile);
    // Jobs after an option error are not planned, so plan.Jobs ends with the failing one.
    if (!BuildJob(source, format, askDefaultSize, planned)) break;
    // BuildJob can add a problem without failing, for example a source without sound.
    if (!planned.Runs()) {
      // Nothing will be written: the name stays free.
      reserved.erase(planned.DestFile);
      planned.DestFile.clear();
    }
  }
  return plan;
}

}  // namespace quadrel
