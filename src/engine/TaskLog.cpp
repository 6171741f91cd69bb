/*
 * Forwards task messages to FFLog, casting the level number unchanged.
 */
#include "engine/TaskLog.h"

#include "engine/support/FFLogger.h"

namespace quadrel {

void TaskLog(TaskLogLevel level, const std::string& text) { FFLog(static_cast<TLogLevel>(level), text); }

}  // namespace quadrel
