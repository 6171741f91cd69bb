#pragma once
// A queue of demultiplexed packets between the reading thread and one decoder.
// The flush marker travels through it to tell the decoder to drop its buffers.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "engine/support/AVHandles.h"

namespace quadrel {

struct QueuedPacket {
  PacketPtr packet;          // null for the flush marker
  bool flush = false;
  bool IsEndMarker() const { return packet && packet->size == 0 && !packet->data; }
};

class PacketQueue {
 public:
  PacketQueue() = default;
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Clears the abort mark and puts the flush marker.
  void Init();
  // Takes a reference to the packet's data (the caller keeps its own).
  void Put(const AVPacket& packet);
  void PutFlushMarker();
  // An empty packet: the end of the input for the decoder.
  void PutEndMarker(int streamIndex);
  // -1 when aborted, 1 with a packet, 0 when empty and not blocking.
  int Get(QueuedPacket& out, bool block);
  void Abort();
  void Flush();
  bool Aborted() const;
  int Count() const;
  int64_t Bytes() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<QueuedPacket> items_;  // guarded by lock_
  int64_t bytes_ = 0;               // guarded by lock_
  bool abort_ = false;              // guarded by lock_
};

}  // namespace quadrel
