#pragma once
// The x264 options of older presets, spelled as the libx264 encoder's options take
// them. (Old codec names are mapped in CodecNames.h.)
#include <string>
#include <utility>
#include <vector>

namespace quadrel {

// Today's options for an old x264 option: "directpred" -> "direct-pred", "cqp" ->
// "qp", "partitions=+parti4x4+partp8x8" -> "partitions=i4x4,p8x8", the x264 bits of
// "flags2" -> the libx264 switches ("-dct8x8" -> "8x8dct=0", ...). Anything else
// comes back as the one pair it was. An empty list means the option has no effect
// on the linked encoder (for example "flags2" holding only x264 bits that were all translated).
std::vector<std::pair<std::string, std::string>> CurrentX264Options(const std::string& name, const std::string& value);

}  // namespace quadrel
