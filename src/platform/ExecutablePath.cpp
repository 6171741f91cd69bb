/*
 * Reads the /proc/self/exe link and strips its last component, giving "." when the link cannot be
 * read.
 */
#include "platform/ExecutablePath.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace quadrel::platform {

std::string ExecutableDir() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  // A file right under the root, like "/app", gives "/" rather than an empty string.
  return slash == 0 ? "/" : (slash == std::string::npos ? "." : path.substr(0, slash));
}

}  // namespace quadrel::platform
