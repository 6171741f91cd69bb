#pragma once
// How the preview pane and the editing dialogs write times.
#include <cstdint>
#include <string>

namespace quadrel {

// Microseconds as "hh:mm:ss.mmm"; hours are not limited to two digits.
std::string FormatPlayTime(int64_t us);
// Whole seconds as "h:mm:ss" (hours not padded; negative counts as 0).
std::string FormatClock(int64_t seconds);
// Microseconds as "s.mmm".
std::string FormatSeconds(int64_t us);
// Microseconds as whole seconds, rounded to the nearest, halves to even.
int64_t RoundedSeconds(int64_t us);

}  // namespace quadrel
