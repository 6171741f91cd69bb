/*
 * Test helpers that drive a TZIVuzuzu on a HeadlessSurface. PumpUntil polls a condition and
 * processes main-thread messages in 5 ms waits until the condition holds or the timeout passes, so
 * handlers delivered on the main thread run inside the wait. PlayerHarness loads the libraries if
 * needed, then wires the file-open, state and position handlers into open, states and positions.
 * Saw, WaitFor and LastPosition read those records, and tests can replace the handlers.
 */
#pragma once
// Drives a headless player in tests: records its events (delivered on this thread,
// which pumps the main-thread queue while it waits).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/support/MainThread.h"
#include "player/CustomPlayer.h"
#include "player/HeadlessSurface.h"

namespace quadrel::test {

// Pumps the main-thread queue until the condition holds; false on timeout.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The condition is checked first, so one that already holds succeeds even with a zero timeout.
    if (std::chrono::steady_clock::now() > until) return false;
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(5));
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds time) {
  // The condition never holds, so PumpFor always spends the whole time pumping.
  PumpUntil([] { return false; }, time);
}

struct OpenRecord {
  // INT64_MIN means the file-open handler has not run yet.
  int64_t duration = INT64_MIN;
  int width = 0, height = 0;
};

class PlayerHarness {
 public:
  explicit PlayerHarness(int surfaceWidth = 0, int surfaceHeight = 0)
      : surface(std::make_unique<HeadlessSurface>(surfaceWidth, surfaceHeight)),
        player(std::make_unique<TZIVuzuzu>()) {
    if (!player->LibrariesLoaded()) player->LoadLibraries("");
    player->SetOnFileOpen([this](TCustomPlayer*, int64_t duration, int w, int h, int&, int&) {
      open.duration = duration;
      open.width = w;
      open.height = h;
    });
    player->SetOnState([this](TCustomPlayer*, TPlayState s) { states.push_back(s); });
    player->SetOnPosition([this](TCustomPlayer*, int64_t p) { positions.push_back(p); });
  }
  ~PlayerHarness() { player.reset(); }

  bool Open(const std::string& file) { return player->Open(file, surface.get(), false); }
  bool Saw(TPlayState s) const {
    for (TPlayState x : states)
      if (x == s) return true;
    return false;
  }
  bool WaitFor(TPlayState s, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return PumpUntil([&] { return Saw(s); }, timeout);
  }
  // Returns INT64_MIN before the first position event.
  int64_t LastPosition() const { return positions.empty() ? INT64_MIN : positions.back(); }

  std::unique_ptr<HeadlessSurface> surface;
  std::unique_ptr<TZIVuzuzu> player;
  OpenRecord open;
  std::vector<TPlayState> states;   // main thread only
  std::vector<int64_t> positions;   // main thread only
};

}  // namespace quadrel::test
