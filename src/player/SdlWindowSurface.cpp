/*
 * Shows 24-bit BGR pictures in an SDL window, using one of two drawing paths chosen when the
 * window is made. If the window's own surface has a 32-bit format that LibraryFormat knows,
 * swscale converts each picture straight into the window's pixels. Otherwise a renderer and a
 * streaming BGR24 texture take the picture. Open starts SDL video on first use, makes or resizes
 * the window, keeps the texture at the picture's size and shows a black frame whenever the size
 * changed. Present drops pictures of any other size, TakeEvents turns SDL events into loop events,
 * and Close frees everything.
 */
#include "player/SdlWindowSurface.h"

#include "player/PlayerLog.h"

namespace quadrel {

SdlWindowSurface::~SdlWindowSurface() { Close(); }

void SdlWindowSurface::ClientSize(int& width, int& height) const {
  width = 0;  // the window takes the picture's size
  height = 0;
}

namespace {

// The library's name for a 32-bit SDL pixel format of the same byte order, or none.
AVPixelFormat LibraryFormat(Uint32 format) {
  // Only these four formats map; any other format makes Open take the renderer path.
  switch (format) {
    case SDL_PIXELFORMAT_RGB888:   return AV_PIX_FMT_BGR0;  // bytes B, G, R, x in memory (little-endian)
    case SDL_PIXELFORMAT_ARGB8888: return AV_PIX_FMT_BGRA;
    case SDL_PIXELFORMAT_BGR888:   return AV_PIX_FMT_RGB0;
    case SDL_PIXELFORMAT_ABGR8888: return AV_PIX_FMT_RGBA;
    default:                       return AV_PIX_FMT_NONE;
  }
}

}  // namespace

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
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    // The path is chosen once per window: a null surface or an unknown format picks the renderer,
    // and the choice stays until Close destroys the window.
    useRenderer_ = !pixels || LibraryFormat(pixels->format->format) == AV_PIX_FMT_NONE;
    if (useRenderer_) {
      // The picture is composed already; a software blit starts at once and keeps up.
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      // If no software renderer can be made, any renderer SDL offers is tried before giving up.
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (!renderer_) return false;
    }
  } else {
    // An existing window is resized only when its current size differs, so repeated Opens at the
    // same size leave it alone.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
  }
  if (useRenderer_) {
    // Present uploads the whole texture from the picture, so the texture must match the picture
    // size; a size change destroys it and makes a new one.
    if (texture_ && (width_ != width || height_ != height)) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (!texture_)
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  // Compared with the previous width_ and height_ before they are overwritten, so only a real size
  // change triggers the black frame.
  const bool resized = width_ != width || height_ != height;
  width_ = width;
  height_ = height;
  if (useRenderer_ && !texture_) return false;
  if (resized) PresentBlack();
  return true;
}

void SdlWindowSurface::PresentBlack() {
  // The first picture into a new window costs far more than the others: the window's
  // memory is touched for the first time, the server makes its side of it, and the
  // converter is made. A black frame pays for all that before playback starts.
  if (useRenderer_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_Surface* pixels = SDL_GetWindowSurface(window_);
  if (!pixels) return;
  SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  const AVPixelFormat format = LibraryFormat(pixels->format->format);
  // Readies the cached converter at the new size, so the first real picture does not pay for
  // making it; release and reset pass ownership through sws_getCachedContext, which reuses the
  // context when nothing changed.
  toWindow_.reset(sws_getCachedContext(toWindow_.release(), width_, height_, AV_PIX_FMT_BGR24, width_, height_,
                                       format, SWS_POINT, nullptr, nullptr, nullptr));
}

bool SdlWindowSurface::PresentOnWindowPixels(const Bitmap24& picture) {
  SDL_Surface* pixels = SDL_GetWindowSurface(window_);  // re-made by SDL when the window changed size
  if (!pixels) return false;
  const AVPixelFormat format = LibraryFormat(pixels->format->format);
  // The picture is drawn at the window's top-left; a window surface smaller than the picture
  // refuses the frame, and nothing is drawn.
  if (format == AV_PIX_FMT_NONE || pixels->w < picture.Width() || pixels->h < picture.Height()) return false;
  toWindow_.reset(sws_getCachedContext(toWindow_.release(), picture.Width(), picture.Height(), AV_PIX_FMT_BGR24,
                                       picture.Width(), picture.Height(), format, SWS_POINT, nullptr, nullptr, nullptr));
  if (!toWindow_) return false;
  // Surfaces that need locking are locked around the direct write to their pixels; a failed lock
  // skips the frame.
  if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return false;
  // Packed BGR24 and packed 32-bit formats each use only the first plane; the other slots stay
  // empty.
  const uint8_t* source[4] = {picture.Bits(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {picture.Stride(), 0, 0, 0};
  uint8_t* target[4] = {static_cast<uint8_t*>(pixels->pixels), nullptr, nullptr, nullptr};
  const int targetStride[4] = {pixels->pitch, 0, 0, 0};
  sws_scale(toWindow_.get(), source, sourceStride, 0, picture.Height(), target, targetStride);
  if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
  const SDL_Rect area{0, 0, picture.Width(), picture.Height()};
  // Only the area the picture covers is pushed to the screen.
  return SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
}

void SdlWindowSurface::Present(const Bitmap24& picture) {
  // A picture whose size differs from the last Open is dropped, so a frame decoded before a resize
  // never reaches a texture or converter made for another size.
  if (!window_ || picture.Width() != width_ || picture.Height() != height_) return;
  if (!useRenderer_) {
    PresentOnWindowPixels(picture);
    return;
  }
  if (!texture_) return;
  // The texture is replaced from the picture, then drawn over the whole renderer output (null
  // rectangles).
  SDL_UpdateTexture(texture_, nullptr, picture.Bits(), picture.Stride());
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlWindowSurface::TakeEvents(std::vector<LoopEventItem>& out) {
  // Events are read only while this object has SDL video started.
  if (!videoStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      out.push_back(LoopEventItem{LoopEvent::SurfaceQuit});
    } else if (event.type == SDL_WINDOWEVENT) {
      // A size change carries the new width and height in data1 and data2; other window events are
      // ignored.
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
  toWindow_.reset();
  // Video is quit only if Open started it, so each start is matched by one quit.
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

}  // namespace quadrel
