/*
 * Implements CodecMutex and hands out the single process-wide instance, created on first use.
 */
#include "engine/support/CodecLock.h"

#include "engine/support/MainThreadWait.h"

namespace quadrel {

void CodecMutex::lock() {
  LockPumping(mutex_).release();
}

CodecMutex& CodecLock() {
  static CodecMutex lock;
  return lock;
}

}  // namespace quadrel
