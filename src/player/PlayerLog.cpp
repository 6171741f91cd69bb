/*
 * Passes each player message, unchanged, to FFLog at the matching level: error, fatal, info or
 * debug.
 */
#include "player/PlayerLog.h"

#include "engine/support/FFLogger.h"

namespace quadrel {

void PlayerLogError(const std::string& message) { FFLog(llError, message); }
void PlayerLogFatal(const std::string& message) { FFLog(llFatal, message); }
void PlayerLogInfo(const std::string& message) { FFLog(llInfo, message); }
void PlayerLogDebug(const std::string& message) { FFLog(llDebug, message); }

}  // namespace quadrel
