#pragma once
// Converts a source through the engine with the batch's frame hook drawing the
// job's effects, losslessly (FFV1, no sound), and reads the output back: a frame
// the hook left alone decodes to exactly the pixels of the source frame.
#include <string>
#include <vector>

#include "DecodedVideo.h"
#include "batch/JobRecord.h"

namespace quadrel::test {

// The decoded frames of the output; log, when given, collects the hook's messages.
std::vector<DecodedFrame> ConvertWithEffects(const TlvFilesRecord& job, const std::string& source,
                                             const std::string& output, std::vector<std::string>* log = nullptr);

}  // namespace quadrel::test
