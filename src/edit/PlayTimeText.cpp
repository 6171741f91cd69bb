/*
 * Formats microsecond positions and second counts as clock text, showing negative values as zero.
 */
#include "edit/PlayTimeText.h"

#include <cinttypes>
#include <cstdio>

namespace quadrel {

std::string FormatPlayTime(int64_t t) {
  if (t < 0) t = 0;  // an unknown position shows as the start
  char text[64];
  // 3,723,456,789 microseconds gives 01:02:03.456.
  std::snprintf(text, sizeof text, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.3" PRId64, t / 3600000000,
                (t / 60000000) % 60, (t / 1000000) % 60, (t % 1000000) / 1000);
  return text;
}

std::string FormatClock(int64_t s) {
  if (s < 0) s = 0;
  char text[64];
  // 3725 seconds gives 1:02:05; hours are not padded.
  std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, (s / 60) % 60, s % 60);
  return text;
}

}  // namespace quadrel
