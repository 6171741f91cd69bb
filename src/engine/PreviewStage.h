#pragma once
// The conversion preview: at most one picture per 100 ms, as a bitmap event and/or in
// the task's preview window.
#include "engine/AVHandles.h"

namespace quadrel {

class TCustomFFmpeg;

// Offers an encoded picture (time in microseconds) to the preview.
void RunPreview(TCustomFFmpeg& task, const AVFrame& picture, int64_t pts);

}  // namespace quadrel
