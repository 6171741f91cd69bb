/*
 * Formats engine progress for the terminal. The live line shows percent, frames, frame rate, size,
 * media time and speed, and the closing line adds the bit rate and wall time. Both use the same
 * clock text and the same speed, which is media seconds done per wall second.
 */
#include "cli/EngineProgressLine.h"

#include <cstdio>

namespace quadrel::cli {
namespace {

// Hours, minutes, seconds and hundredths, truncated rather than rounded: 4205000 microseconds is
// 420 hundredths, "00:00:04.20"; the hours have no upper limit and can exceed two digits.
std::string Clock(int64_t microseconds) {
  if (microseconds < 0) microseconds = 0;
  const int64_t centis = microseconds / 10000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(centis / 360000),
                static_cast<long long>(centis / 6000 % 60), static_cast<long long>(centis / 100 % 60),
                static_cast<long long>(centis % 100));
  return text;
}

double Speed(const TProgressInfo& info, std::chrono::duration<double> elapsed) {
  // Zero before any wall time has passed, which avoids dividing by zero.
  return elapsed.count() > 0 ? static_cast<double>(info.CurrentDuration) / 1e6 / elapsed.count() : 0.0;
}

}  // namespace

std::string ProgressLine(const TProgressInfo& info, std::chrono::duration<double> elapsed) {
  char percent[16] = "   ?  ";
  if (info.TotalDuration > 0) {
    double value = 100.0 * static_cast<double>(info.CurrentDuration) / static_cast<double>(info.TotalDuration);
    // Clamped, so a current time past the total shows at most 100% and never a negative percent.
    if (value > 100.0) value = 100.0;
    if (value < 0.0) value = 0.0;
    std::snprintf(percent, sizeof percent, "%5.1f%%", value);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s frame=%5d fps=%3d size=%8lldkB time=%s speed=%.2fx", percent,
                info.FrameNumber, info.FPS, static_cast<long long>(info.CurrentSize / 1024),
                Clock(info.CurrentDuration).c_str(), Speed(info, elapsed));
  return text;
}

std::string FinalStatistics(const TProgressInfo& info, std::chrono::duration<double> elapsed) {
  char text[200];
  std::snprintf(text, sizeof text,
                "frame=%d size=%lldkB time=%s bitrate=%.1fkbits/s elapsed=%.2fs speed=%.2fx", info.FrameNumber,
                static_cast<long long>(info.CurrentSize / 1024), Clock(info.CurrentDuration).c_str(), info.BitRate,
                elapsed.count(), Speed(info, elapsed));
  return text;
}

}  // namespace quadrel::cli
