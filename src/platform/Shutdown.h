#pragma once
// Turning the computer off after a batch.
#include <string>
#include <vector>

namespace quadrel::platform {

// The command that powers the machine off: $QUADREL_SHUTDOWN_COMMAND split at
// blanks when set, else "systemctl poweroff".
std::vector<std::string> ShutdownCommand();

// Runs the command directly (no shell) and waits for it; true when it exited with 0.
// With outputToErrors its standard output goes to our standard error, so what it
// prints cannot mix with what we print on standard output.
bool RunCommand(const std::vector<std::string>& argv, bool outputToErrors = false);

// Asks the system to power off; true when the command succeeded.
bool ShutDownComputer();

}  // namespace quadrel::platform
