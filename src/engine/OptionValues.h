#pragma once
// Reading the values of the option table's options into the pending settings. Each
// raises FFmpegException with the option's message when the value is rejected.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/FFmpegException.h"
#include "engine/TaskSettings.h"

namespace quadrel::optionvalues {

[[noreturn]] inline void Fail(const std::string& message) { throw FFmpegException(message); }

template <typename... Values>
std::string Printf(const char* format, Values... values) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Whole and decimal numbers; anything else fails with
// "Expected number for <name> but found: <value>".
int64_t Number(const std::string& name, const std::string& value);
int Int(const std::string& name, const std::string& value);
double Float(const std::string& name, const std::string& value);

// "map": file.stream[:syncfile.syncstream], numbers separated by any one non-digit.
void AddStreamMap(TaskSettings& settings, const std::string& value);
// "map_meta_data": output, a separator, input.
void AddMetadataMap(TaskSettings& settings, const std::string& value);
// "itsscale": stream, a separator, scale.
void SetInputTsScale(TaskSettings& settings, const std::string& value);
// "streamid": index ":" id.
void SetStreamId(TaskSettings& settings, const std::string& name, const std::string& value);
// "croptop", "cropbottom", "cropleft", "cropright".
void SetCrop(TaskSettings& settings, const std::string& name, const std::string& value);
// "aspect": width ":" height or a decimal number.
void SetAspect(TaskSettings& settings, const std::string& value);
// "pix_fmt" / "sample_fmt": a name, or "list" to log every known one.
void SetPixelFormat(TaskSettings& settings, const std::string& value);
void SetSampleFormat(TaskSettings& settings, const std::string& value);
// "rc_override": start,end,q groups separated by "/".
void SetRateOverrides(TaskSettings& settings, const std::string& value);
// "intra_matrix" / "inter_matrix": 64 comma-separated numbers.
std::vector<uint16_t> Matrix(const std::string& value);

}  // namespace quadrel::optionvalues
