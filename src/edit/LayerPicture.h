#pragma once
// The pictures of the effects dialog's on-screen layers, drawn the way the frame
// hook draws into a frame, so that what the dialog shows is what a conversion
// writes.
#include <string>

#include <QImage>
#include <QSize>

#include "batch/JobRecord.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

// A text layer of the given size: filled with the background colour when it has
// one, else transparent; the text in its font and colour with the text cell's
// top-left at (0, 0), the size cutting it or leaving room as in a frame.
QImage RenderTextLayer(const std::string& text, const TFontInfo& font, TColor backColor, bool hasBackColor,
                       QSize size);

// A 24-bit bitmap as an image of its own (a copy).
QImage BitmapImage(const Bitmap24& bitmap);

}  // namespace quadrel
