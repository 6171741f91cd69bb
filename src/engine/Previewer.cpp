/*
 * Keeps one process-wide previewer factory behind a mutex. CreatePreviewer copies the factory
 * under the lock and calls it outside the lock, falling back to a TNullPreviewer when none is
 * installed or the factory returns null. PreviewCaption formats a time in microseconds.
 */
#include "engine/Previewer.h"

#include <cstdio>
#include <limits>
#include <mutex>

namespace quadrel {
namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

// The installed factory; guarded by FactoryLock.
PreviewerFactory& Factory() {
  static PreviewerFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TPreviewer> CreatePreviewer() {
  PreviewerFactory factory;
  {
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  if (factory) {
    if (auto previewer = factory()) return previewer;
  }
  return std::make_unique<TNullPreviewer>();
}

PreviewerFactory InstallPreviewerFactory(PreviewerFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  PreviewerFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

std::string PreviewCaption(int64_t pts) {
  // The int64 minimum marks a time that is not set.
  if (pts == std::numeric_limits<int64_t>::min()) return "N/A";
  const int64_t ms = pts / 1000;
  char text[40];
  // Hours do not wrap: 3723456789 µs gives 01:02:03.456.
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.3d", static_cast<int>(ms / 3600000),
                static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  return text;
}

}  // namespace quadrel
