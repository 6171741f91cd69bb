#pragma once
// Draws a text layer into a frame: the layer's text in its font, on a solid
// background or over the frame's own pixels, blended by the layer's opacity.
#include "batch/JobRecord.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

// Needs a QGuiApplication (fonts); safe on a worker thread. Only the part of the
// layer's rectangle that lies on the frame is drawn.
void DrawTextLayer(Bitmap24& frame, const TWmRec& layer);

}  // namespace quadrel
