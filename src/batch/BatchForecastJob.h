#pragma once
// What the batch forecast is told of a job before it runs: its pictures, its
// sound and the bit rates its settings give, from the source's facts and the
// job's engine options.
#include "batch/BatchForecast.h"
#include "batch/OutputVerification.h"
#include "batch/SourceFacts.h"
#include "engine/TaskOptions.h"

namespace quadrel {

// The bit rates count only where the encoder keeps to them: a lossless or
// fixed-rate encoder (DV, PCM, ...) writes what it writes, and the forecast then
// goes by the bytes measured.
bool KeepsBitRate(const std::string& encoder);

ForecastJob ForecastJobOf(int formatCode, const SourceFacts& facts, const TOutputOptions& output,
                          const OutputExpectation& expected);

}  // namespace quadrel
