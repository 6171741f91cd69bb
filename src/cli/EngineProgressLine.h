#pragma once
// The one-line progress display of "quadrel-cli engine" and its closing statistics.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/EngineEvents.h"

namespace quadrel::cli {

// "  42.0% frame=  105 fps= 52 size=     512kB time=00:00:04.20 speed=2.10x"; the
// percent is "   ?  " when the total duration is unknown.
std::string ProgressLine(const TProgressInfo& info, std::chrono::duration<double> elapsed);

// The statistics after the run: frames, size, time, bit rate, average speed.
std::string FinalStatistics(const TProgressInfo& info, std::chrono::duration<double> elapsed);

}  // namespace quadrel::cli
