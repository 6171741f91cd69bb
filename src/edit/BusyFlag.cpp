/*
 * Blocks by polling TryAcquire until the other side releases the flag.
 */
#include "edit/BusyFlag.h"

#include <chrono>
#include <thread>

namespace quadrel {

void BusyFlag::Acquire(const std::function<void()>& whileWaiting) {
  while (!TryAcquire()) {
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace quadrel
