#pragma once
// The engine's own exception: option errors and run errors, carrying only a message.
#include <stdexcept>
#include <string>

namespace quadrel {

class FFmpegException : public std::runtime_error {
 public:
  explicit FFmpegException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quadrel
