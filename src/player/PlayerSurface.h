#pragma once
// Where the player draws. The event loop thread composes each picture (letterbox
// included) at the surface's size and presents it; the owner decides where it goes.
#include <vector>

#include "engine/support/Bitmap24.h"
#include "player/LoopEvents.h"

namespace quadrel {

class PlayerSurface {
 public:
  virtual ~PlayerSurface() = default;
  // The owner's current size for the drawing area; 0 x 0 when it has none.
  // Called on the thread that opens the file.
  virtual void ClientSize(int& width, int& height) const = 0;
  // Event loop thread: makes (or re-makes) the drawing area of this size.
  virtual bool Open(int width, int height) = 0;
  // Event loop thread: shows a picture of the size last opened.
  virtual void Present(const Bitmap24& picture) = 0;
  // Event loop thread: hands over what happened to the surface since the last call
  // (resized, exposed, closed by the user).
  virtual void TakeEvents(std::vector<LoopEventItem>& out) {}
  // Event loop thread, when the file closes.
  virtual void Close() {}
};

}  // namespace quadrel
