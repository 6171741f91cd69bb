#include "engine/support/CodecLock.h"

#include <chrono>

#include "engine/support/MainThread.h"

namespace quadrel {

void CodecMutex::lock() {
  if (!IsMainThread()) {
    mutex_.lock();
    return;
  }
  while (!mutex_.try_lock()) MainThread().WaitAndProcessMessages(std::chrono::milliseconds(1));
}

CodecMutex& CodecLock() {
  static CodecMutex lock;
  return lock;
}

}  // namespace quadrel
