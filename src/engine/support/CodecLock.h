#pragma once
// The one process-wide lock held around every codec open and close by the engine,
// the probe and the players (and around probing an opened input's streams).
#include <mutex>

namespace quadrel {

std::mutex& CodecLock();

}  // namespace quadrel
