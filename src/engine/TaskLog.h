#pragma once
// The task's messages to the process-wide log collector.
#include <cstdio>
#include <string>

namespace quadrel {

// Levels in the collector's order; Quiet is "the lowest level", always delivered.
enum class TaskLogLevel { Quiet, Panic, Fatal, Error, Warning, Info, Verbose, Debug };

void TaskLog(TaskLogLevel level, const std::string& text);

// printf-style text of at most 4 KiB.
template <typename... Values>
std::string Printf(const char* format, Values... values) {
  char text[4096];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace quadrel
