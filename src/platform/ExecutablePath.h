#pragma once
#include <string>

namespace quadrel::platform {

// The folder that holds the running executable, without a trailing "/".
std::string ExecutableDir();

}  // namespace quadrel::platform
