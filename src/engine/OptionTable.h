#pragma once
// The options a task accepts by name, and the application of the option records.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/TaskOptionActions.h"
#include "engine/TaskOptions.h"
#include "engine/TaskSettings.h"

namespace quadrel {

// Applies one option by its command-line name (matched exactly). A rejected value
// raises FFmpegException; a name that is neither known nor a generic option is
// ignored.
void SetOption(TaskSettings& settings, TaskOptionActions& actions, const std::string& name,
               const std::string& value);

// Checks one option as SetOption would take it, on settings of its own, without
// acting (presets, plug-ins, new streams and the log level are only named):
// the reason when the name is neither known nor a generic option or its value is
// refused, empty when it would take. For callers that check before they run.
std::string CheckOption(const std::string& name, const std::string& value);

enum class OptionTextMode { Input, Output };

// Splits option text into (lower-case name, value) lines: the text is trimmed, every
// line break and every literal "<CRLF>" ends a line, a line is split at its first "=".
std::vector<std::pair<std::string, std::string>> ParseOptionText(const std::string& text);

// Passes the lines of option text to SetOption in text order, skipping the names
// that are collected separately ("newvideo", "newaudio", "newsubtitle", "apre",
// "vpre", "spre", "vfilters", "vf"; in output mode also "acodec", "vcodec",
// "scodec", "s").
void ApplyOptionText(TaskSettings& settings, TaskOptionActions& actions, const std::string& text,
                     OptionTextMode mode);

// Everything that applies a TInputOptions before its input is opened: stores a copy,
// applies the option text, "f", the start time when set and the program id when >= 0.
// The caller then opens the input.
void ApplyInputOptions(TaskSettings& settings, TaskOptionActions& actions, const TInputOptions& options);

// What ApplyOutputOptions collected for the streams added after the output opened.
struct OutputOptionPlan {
  std::map<std::string, std::string> defaults;  // "def_acodec", "def_vpre", ... (absent = not given)
  std::vector<std::pair<std::string, std::string>> sideLines;  // codec/preset/size/filter lines, text order
  std::string extOptions;
};

// Everything that applies a TOutputOptions before its output is opened: stores a
// copy, the target, codecs, presets, option text, the record's fields, size and
// filters, and the custom hook mark. The caller then opens the output and, when it
// opened, calls ApplyOutputStreamOptions.
OutputOptionPlan ApplyOutputOptions(TaskSettings& settings, TaskOptionActions& actions,
                                    const TOutputOptions& options);

// After the output opened: each "newaudio", "newvideo", "newsubtitle" line of the
// option text adds a stream, preceded by the codec, preset, size and filter options
// it needs (taken from the side lines first, then from the defaults).
void ApplyOutputStreamOptions(TaskSettings& settings, TaskOptionActions& actions, OutputOptionPlan& plan);

}  // namespace quadrel
