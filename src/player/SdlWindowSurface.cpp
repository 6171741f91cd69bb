#include "player/SdlWindowSurface.h"

#include "player/PlayerLog.h"

namespace quadrel {

SdlWindowSurface::~SdlWindowSurface() { Close(); }

void SdlWindowSurface::ClientSize(int& width, int& height) const {
  width = 0;  // the window takes the picture's size
  height = 0;
}

bool SdlWindowSurface::Open(int width, int height) {
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      PlayerLogError(std::string("SDL video: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    if (const char* name = SDL_GetCurrentVideoDriver()) PlayerLogDebug(std::string("using video driver: ") + name + "\n");
  }
  if (!window_) {
    window_ = SDL_CreateWindow("ZIVuzuzu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) return false;
    // The picture is composed already; a software blit starts at once and keeps up.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
  } else {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
  }
  if (texture_ && (width_ != width || height_ != height)) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (!texture_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
  width_ = width;
  height_ = height;
  return texture_ != nullptr;
}

void SdlWindowSurface::Present(const Bitmap24& picture) {
  if (!texture_ || picture.Width() != width_ || picture.Height() != height_) return;
  SDL_UpdateTexture(texture_, nullptr, picture.Bits(), picture.Stride());
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlWindowSurface::TakeEvents(std::vector<LoopEventItem>& out) {
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      out.push_back(LoopEventItem{LoopEvent::SurfaceQuit});
    } else if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        out.push_back(LoopEventItem{LoopEvent::Resized, event.window.data1, event.window.data2});
      else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        out.push_back(LoopEventItem{LoopEvent::Exposed});
    }
  }
}

void SdlWindowSurface::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

}  // namespace quadrel
