#pragma once
// Translates a job and its output format into the engine's option records: a
// pure function of the job record, the format's two INI sections and the
// facts of the source read by the probe.
#include <functional>
#include <string>

#include "batch/JobRecord.h"
#include "batch/SourceFacts.h"
#include "engine/TaskOptions.h"

namespace quadrel {

// Reads one key of a "formatInfo" + code section; returns def when it is missing.
using SectionReader = std::function<std::string(const std::string& key, const std::string& def)>;

// The current format's section in the format file ("Format") and in the settings
// file (every "para" key).
struct FormatSections {
  SectionReader Format;
  SectionReader Settings;
};

// Asked when the stored frame size cannot be read; true takes 320x240, false the
// source size.
using AskDefaultSize = std::function<bool()>;

inline constexpr const char* kAskDefaultSizeText = "Error output Video Size.Use the default size 320x240?";

// Fills output (already at the engine's defaults and holding its file name) and
// the extra-options text of input. A "paraVolume" that is not an integer throws
// FFmpegException.
void BuildOptions(const TlvFilesRecord& job, const FormatSections& sections, const SourcePicture& source,
                  TOutputOptions& output, TInputOptions& input, const AskDefaultSize& askDefaultSize);

}  // namespace quadrel
