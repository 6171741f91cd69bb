#pragma once
// The player's messages through the process-wide log collector.
#include <string>

namespace quadrel {

void PlayerLogError(const std::string& message);
void PlayerLogFatal(const std::string& message);
void PlayerLogInfo(const std::string& message);
void PlayerLogDebug(const std::string& message);

}  // namespace quadrel
