#pragma once
// The player's own SDL window, captioned "ZIVuzuzu", for owners that give no surface
// (quadrel-cli play without --headless). Made, drawn and pumped on the event loop thread.
#include <SDL.h>

#include "engine/support/AVHandles.h"
#include "player/PlayerSurface.h"

namespace quadrel {

class SdlWindowSurface final : public PlayerSurface {
 public:
  SdlWindowSurface() = default;
  ~SdlWindowSurface() override;
  void ClientSize(int& width, int& height) const override;
  bool Open(int width, int height) override;
  void Present(const Bitmap24& picture) override;
  void TakeEvents(std::vector<LoopEventItem>& out) override;
  void Close() override;

 private:
  // Copies the picture straight into the window's own pixels when they are 32-bit:
  // a library conversion with vector code in place of SDL's pixel-by-pixel one.
  bool PresentOnWindowPixels(const Bitmap24& picture);
  // Shows a black frame at the window's new size and readies the converter for it.
  void PresentBlack();
  bool videoStarted_ = false;
  bool useRenderer_ = false;   // the window's pixels are not 32-bit: SDL converts them
  SwsPtr toWindow_;            // BGR24 to the window's 32-bit format
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace quadrel
