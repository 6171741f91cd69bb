#include "engine/support/CodecLock.h"

namespace quadrel {

std::mutex& CodecLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace quadrel
