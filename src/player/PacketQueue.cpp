/*
 * Packets pass from the reading thread to a decoder through a deque guarded by one lock: Put and
 * the two markers append and wake waiters, Get takes from the front, and bytes_ tracks payload
 * plus a fixed cost per entry. Abort makes every Get return -1 until Init clears it.
 */
#include "player/PacketQueue.h"

namespace quadrel {
namespace {
// Each node counts as its payload plus the bookkeeping of one entry.
constexpr int64_t kNodeOverhead = 72;
}  // namespace

void PacketQueue::Init() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    abort_ = false;
  }
  // Each start begins with a flush marker, so the decoder drops its buffers before the first
  // packet.
  PutFlushMarker();
}

void PacketQueue::Put(const AVPacket& packet) {
  PacketPtr copy(av_packet_alloc());
  if (!copy || av_packet_ref(copy.get(), &packet) < 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  // A 1000-byte packet adds 1072.
  bytes_ += copy->size + kNodeOverhead;
  items_.push_back(QueuedPacket{std::move(copy), false});
  changed_.notify_all();
}

void PacketQueue::PutFlushMarker() {
  std::lock_guard<std::mutex> guard(lock_);
  bytes_ += kNodeOverhead;
  items_.push_back(QueuedPacket{nullptr, true});
  changed_.notify_all();
}

void PacketQueue::PutEndMarker(int streamIndex) {
  PacketPtr empty(av_packet_alloc());
  if (!empty) return;
  empty->stream_index = streamIndex;
  std::lock_guard<std::mutex> guard(lock_);
  bytes_ += kNodeOverhead;
  items_.push_back(QueuedPacket{std::move(empty), false});
  changed_.notify_all();
}

int PacketQueue::Get(QueuedPacket& out, bool block) {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    // Abort wins over queued packets: an aborted queue hands out none.
    if (abort_) return -1;
    if (!items_.empty()) {
      out = std::move(items_.front());
      items_.pop_front();
      // Subtracts exactly what the put added: an end marker or flush marker counts only the
      // overhead.
      bytes_ -= (out.packet ? out.packet->size : 0) + kNodeOverhead;
      return 1;
    }
    if (!block) return 0;
    changed_.wait(guard);
  }
}

void PacketQueue::Abort() {
  std::lock_guard<std::mutex> guard(lock_);
  abort_ = true;
  changed_.notify_all();
}

void PacketQueue::Flush() {
  std::lock_guard<std::mutex> guard(lock_);
  items_.clear();
  bytes_ = 0;
}

bool PacketQueue::Aborted() const {
  std::lock_guard<std::mutex> guard(lock_);
  return abort_;
}

int PacketQueue::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(items_.size());
}

int64_t PacketQueue::Bytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_;
}

}  // namespace quadrel
