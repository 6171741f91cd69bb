#pragma once
// The fallback of the option table: names the libraries' own option system knows
// (codec, container and scaler options, the private options of encoders and
// muxers), kept in the task's generic option sets and copied into every codec,
// container and scaler made later.
#include <string>

#include "engine/TaskSettings.h"

namespace quadrel {

// Offers name=value to the sets in this order (codec sets video, audio, data,
// subtitle, attachment; container; scaler; then the name without a leading
// "a"/"v"/"s" on that kind's set). Old x264 option names are mapped first. Returns
// whether the option took; a known name with a rejected value logs
// "Invalid value "%s" for option "%s"" at error level. Never raises.
bool SetGenericOption(TaskSettings& settings, const std::string& name, const std::string& value);

// The bit rate that the codec set of that media type holds ("b"), 0 when none.
int64_t GenericBitRate(const TaskSettings& settings, int mediaType);

}  // namespace quadrel
