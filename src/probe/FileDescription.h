#pragma once
// The multi-line description of an open file: container facts, programs and streams.
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;

namespace quadrel {

// The lines in order (without line ends). fileName is the decoded name to show.
std::vector<std::string> DescribeFile(const AVFormatContext* context, const std::string& fileName, int64_t fileSize);

// The lines joined, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace quadrel
