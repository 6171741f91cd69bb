#pragma once
// Driving one conversion task directly (no engine component): add the input and the
// output with their option records, run it on the calling thread, read the result.
#include <memory>
#include <string>

#include "engine/FFmpegTask.h"

namespace quadrel::test {

struct TaskOutcome {
  bool opened = false;      // input and output were accepted
  std::string openError;    // LastErrorText when not
  bool finished = false;
  bool failed = false;
  std::string message;      // FailureMessage
};

// Output options as a user gives them: the record plus option lines in ExtOptions.
TaskOutcome Convert(const std::string& input, const std::string& output, const TOutputOptions& outputOptions = {},
                    const TInputOptions& inputOptions = {});

// A task with its input and output added (null with a test failure when refused).
std::unique_ptr<TFFmpeg> PrepareTask(const std::string& input, const std::string& output,
                                     const TOutputOptions& outputOptions = {}, const TInputOptions& inputOptions = {});

}  // namespace quadrel::test
