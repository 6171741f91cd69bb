#pragma once
// The priority of the engine's worker threads, as the component's ThreadPriority
// property names it. On Linux the three highest levels need privileges a desktop
// user does not have; they run at normal priority.
#include "platform/ThreadPriority.h"

namespace quadrel {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

inline platform::ThreadPriority ToPlatformPriority(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return platform::ThreadPriority::Idle;
    case TThreadPriority::tpLowest: return platform::ThreadPriority::Lowest;
    case TThreadPriority::tpLower: return platform::ThreadPriority::Lower;
    default: return platform::ThreadPriority::Normal;
  }
}

}  // namespace quadrel
