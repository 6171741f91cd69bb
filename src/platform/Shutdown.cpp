/*
 * Finds the power-off command, optionally from an environment variable, and runs it with
 * posix_spawnp without a shell, then waits for its exit status.
 */
#include "platform/Shutdown.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace quadrel::platform {

std::vector<std::string> ShutdownCommand() {
  std::vector<std::string> argv;
  if (const char* text = std::getenv("QUADREL_SHUTDOWN_COMMAND"); text && *text) {
    std::istringstream words(text);
    // Splits at whitespace only; quotes are not honoured, so no argument can contain a blank.
    for (std::string word; words >> word;) argv.push_back(word);
  }
  if (argv.empty()) argv = {"systemctl", "poweroff"};
  return argv;
}

bool RunCommand(const std::vector<std::string>& argv, bool outputToErrors) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The child's descriptor 1 becomes a copy of our descriptor 2.
  if (outputToErrors) posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // Waits interrupted by a signal are retried, so a signal does not leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ShutDownComputer() { return RunCommand(ShutdownCommand()); }

}  // namespace quadrel::platform
