#pragma once
// Which stream of each kind a file plays: the one the container knows the most
// frames of, the earlier one on a tie. The converter chooses by the same rule, so
// the preview plays the stream that a conversion converts.
extern "C" {
#include <libavformat/avformat.h>
}

namespace quadrel {

// The index of the chosen stream of that kind, or -1 when the file has none.
int ChooseStream(const AVFormatContext& container, AVMediaType kind);

}  // namespace quadrel
