/*
 * Turns microsecond and second counts into the texts and whole seconds shown in the editing
 * dialogs.
 */
#include "edit/TimeTexts.h"

#include <cmath>
#include <cstdio>

namespace quadrel {

// Example: 3723456789 µs gives hour 1, minute 62 % 60 = 2, second 3723 % 60 = 3, ms 456, shown as
// "01:02:03.456".
std::string FormatPlayTime(int64_t us) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(us / 3600000000LL),
                static_cast<long long>((us / 60000000LL) % 60), static_cast<long long>((us / 1000000LL) % 60),
                static_cast<long long>((us % 1000000LL) / 1000));
  return text;
}

std::string FormatClock(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[40];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>((seconds / 60) % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string FormatSeconds(int64_t us) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%.3lld", static_cast<long long>(us / 1000000),
                static_cast<long long>((us / 1000) % 1000));
  return text;
}

// nearbyint follows the current rounding mode; in the default mode 2.5 s gives 2 and 3.5 s gives
// 4.
int64_t RoundedSeconds(int64_t us) { return static_cast<int64_t>(std::nearbyint(static_cast<double>(us) / 1e6)); }

}  // namespace quadrel
