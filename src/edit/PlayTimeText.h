#pragma once
// The time texts of the editing dialogs.
#include <cstdint>
#include <string>

namespace quadrel {

// Microseconds as "HH:MM:SS.mmm" (hours not limited to two digits); a negative
// time shows as 00:00:00.000.
std::string FormatPlayTime(int64_t microseconds);
// Whole seconds as "H:MM:SS"; a negative count shows as 0:00:00.
std::string FormatClock(int64_t seconds);

}  // namespace quadrel
