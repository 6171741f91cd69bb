/*
 * Runs one TFFmpeg task to its end on the calling thread: Convert turns a refusal or exception
 * while adding input and output into openError, otherwise runs and copies the result flags;
 * PrepareTask only adds both.
 */
#include "TaskRunner.h"

#include <gtest/gtest.h>

namespace quadrel::test {

TaskOutcome Convert(const std::string& input, const std::string& output, const TOutputOptions& outputOptions,
                    const TInputOptions& inputOptions) {
  TaskOutcome outcome;
  TFFmpeg task;
  try {
    // Short-circuits, so the output is never added once the input is refused.
    if (!task.AddInput(input, &inputOptions) || !task.AddOutput(output, &outputOptions)) {
      outcome.openError = task.LastErrorText();
      return outcome;
    }
  } catch (const std::exception& e) {
    outcome.openError = e.what();
    return outcome;
  }
  outcome.opened = true;
  task.Run();
  outcome.finished = task.Finished();
  outcome.failed = task.Failed();
  outcome.message = task.FailureMessage();
  return outcome;
}

std::unique_ptr<TFFmpeg> PrepareTask(const std::string& input, const std::string& output,
                                     const TOutputOptions& outputOptions, const TInputOptions& inputOptions) {
  auto task = std::make_unique<TFFmpeg>();
  const bool ok = task->AddInput(input, &inputOptions) && task->AddOutput(output, &outputOptions);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
  // void.
  EXPECT_TRUE(ok) << task->LastErrorText();
  if (!ok) return nullptr;
  return task;
}

}  // namespace quadrel::test
