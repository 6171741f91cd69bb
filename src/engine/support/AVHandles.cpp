/*
 * Allocates frames and packets, throwing std::bad_alloc rather than returning null.
 */
#include "engine/support/AVHandles.h"

#include <new>

namespace quadrel {

FramePtr MakeFrame() {
  FramePtr frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

PacketPtr MakePacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

}  // namespace quadrel
