#pragma once
// Deinterlacing of one decoded picture on its own (no earlier or later picture is
// needed, so it can run before the frame hook): the lines of the second field are
// rebuilt from the lines around them.
extern "C" {
struct AVFrame;
}

namespace quadrel {

// Writes the deinterlaced source into target, a writable picture of the same size
// and format. False (target unspecified) for a picture format it cannot handle:
// planar 8-bit YUV and grey pictures only.
bool DeinterlacePicture(const AVFrame& source, AVFrame& target);

}  // namespace quadrel
