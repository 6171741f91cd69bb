#pragma once
// What every decoded picture goes through before the outputs: the frame counter,
// deinterlacing, the application's frame hook (the picture as a 24-bit bitmap, handed over and taken
// back) and the task's video hook plug-ins.
#include "engine/support/AVHandles.h"

namespace quadrel {

class TCustomFFmpeg;

// Returns the picture the outputs get: decoded itself, or the task's hook picture
// holding what the hook drew. pts in microseconds. With deinterlace, the hooks get
// the deinterlaced picture.
AVFrame* PreprocessPicture(TCustomFFmpeg& task, AVFrame* decoded, int64_t pts, bool deinterlace);

}  // namespace quadrel
