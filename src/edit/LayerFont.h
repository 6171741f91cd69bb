#pragma once
// The font and colours of a text layer in Qt terms, and the measured extent of
// a layer's text (the size the effects dialog stores for a new text layer).
#include <string>

#include <QColor>
#include <QFont>
#include <QSize>

#include "batch/JobRecord.h"

namespace quadrel {

// Point size to character height in pixels at 96 pixels per inch.
int FontPixelHeight(int32_t points);

// The face, size, style bits of a layer font (colour is separate: LayerColor).
QFont LayerFont(const TFontInfo& font);

// A record colour (red in the lowest byte; a system-colour reference is resolved
// to the standard value of that system colour).
QColor LayerColor(TColor color);

// Width and height of one line of text in the font, as a text layer's rectangle.
QSize MeasureLayerText(const std::string& text, const TFontInfo& font);

}  // namespace quadrel
