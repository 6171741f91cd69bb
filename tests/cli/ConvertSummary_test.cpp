// The end of quadrel-cli convert: the table fits the terminal and tells rows apart,
// and the engine's reasons are told in the user's words.
#include "cli/ConvertSummary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "batch/TerminalText.h"

namespace quadrel::cli {
namespace {

using testing::HasSubstr;

// Builds a job that was started; a job that did not finish counts as failed, and DestFile may be
// left empty.
BatchJobResult Result(const std::string& source, const std::string& dest, bool finished) {
  BatchJobResult r;
  r.SourceFile = source;
  r.DestFile = dest;
  r.Started = true;
  r.Finished = finished;
  r.Failed = !finished;
  return r;
}

TEST(ConvertSummary, SharedNamesShowTheirFoldersAndEveryLineFits) {
  // Two sources share the name clip.avi, so the summary must show their folders, and the third has
  // a long wide-character name and no output at all.
  const std::vector<BatchJobResult> results{
      Result("/a/clip.avi", "/out/clip_(new).mp4", true),
      Result("/b/clip.avi", "/out/clip_(new_1).mp4", true),
      Result("/c/日本語の長い名前のファイル名がここに来ます.avi", "", false),
  };
  // Both a narrow and a wide terminal must keep every printed line within the given column count,
  // as TerminalWidth measures it.
  for (const std::size_t columns : {60u, 100u}) {
    std::ostringstream out;
    PrintSummary(out, results, columns);
    EXPECT_THAT(out.str(), HasSubstr("/a/clip.avi"));
    EXPECT_THAT(out.str(), HasSubstr("/b/clip.avi"));
    EXPECT_THAT(out.str(), HasSubstr("clip_(new_1).mp4"));
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(TerminalWidth(line), columns) << line;
  }
}

TEST(ConvertSummary, EngineReasonsInTheUsersWords) {
  const struct {
    const char* engine;
    const char* says;
  } cases[] = {
      {"Output file #0 does not contain any stream", "choose another format"},
      {"Could not write header for output file #0 (incorrect codec parameters ?)", "cannot hold"},
      {"Error number -21 occurred", "Is a directory"},
      {"Error number -28 occurred", "No space left on device"},
      {"Some reason we do not know", "Some reason we do not know"},
  };
  // Each known engine message must turn into a phrase containing the expected words, and an
  // unrecognised one is passed through as given.
  for (const auto& c : cases) EXPECT_THAT(ReasonInPlainWords(c.engine), HasSubstr(c.says)) << c.engine;
}

}  // namespace
}  // namespace quadrel::cli
