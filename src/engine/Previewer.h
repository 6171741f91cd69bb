#pragma once
// The conversion preview window: one per task, made by the task on the first
// picture while its preview-window bit is set. The engine only talks to this
// interface; the windowed implementation comes with the user interface and
// installs itself with InstallPreviewerFactory. Without one, tasks get a previewer
// that shows nothing (quadrel-cli, tests).
//
// Every call comes from the task's worker thread; an implementation that owns a
// window runs its window work on the main thread (RunInMainThread) while the worker
// waits, and frees the window there too.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quadrel {

class Bitmap24;

class TPreviewer {
 public:
  virtual ~TPreviewer() = default;
  // Shows one converted picture (24-bit BGR, top row first) with its frame number
  // and time in microseconds (kTimeNotSet when unknown). Returns false once the
  // user has closed the window: the task then clears its preview-window bit and
  // frees the previewer, and no more pictures are shown.
  virtual bool ShowPicture(const Bitmap24& picture, int32_t frameNumber, int64_t pts) = 0;
  // True after the user closed the window.
  virtual bool Closed() const = 0;
};

// A previewer without a window: accepts every picture and is never closed.
class TNullPreviewer final : public TPreviewer {
 public:
  bool ShowPicture(const Bitmap24&, int32_t, int64_t) override { return true; }
  bool Closed() const override { return false; }
};

using PreviewerFactory = std::function<std::unique_ptr<TPreviewer>()>;

// Makes the previewer of one task (a TNullPreviewer unless a factory is installed).
std::unique_ptr<TPreviewer> CreatePreviewer();
// Installs the factory every later CreatePreviewer uses; returns the previous one.
// An empty factory restores the windowless previewer.
PreviewerFactory InstallPreviewerFactory(PreviewerFactory factory);

// The window caption for a picture time: "hh:mm:ss.zzz", or "N/A" when not set.
std::string PreviewCaption(int64_t pts);

}  // namespace quadrel
