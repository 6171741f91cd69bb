#pragma once
// Validating a codec name before use, and the names of retired codecs mapped to the
// ones the linked libraries have.
#include <string>

#include "engine/support/AVHandles.h"

namespace quadrel {

// The name the linked libraries know for a codec name of older option sets ("libfaac"
// becomes "aac"); other names are returned unchanged.
std::string CurrentCodecName(const std::string& name);

// Looks up the encoder (or decoder) of that name for a stream of that media type.
// Null with the message in error: "Unknown %s '%s'", "Invalid %s type '%s'", or the
// experimental-codec text when strictness does not allow it.
const AVCodec* FindNamedCodec(const std::string& name, AVMediaType type, bool encoder, int strictness,
                              std::string& error);

}  // namespace quadrel
