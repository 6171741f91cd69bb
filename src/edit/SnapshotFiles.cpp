/*
 * Reads the snapshot preferences and writes the full and small pictures as BMP and JPEG files, and
 * scales pictures with libswscale. WriteSnapshotFiles needs a usable folder from UsableFolder and
 * then tries the four possible files in a fixed order. It stops at the first file that fails,
 * after showing an error. StretchPicture is separate and only resizes.
 */
#include "edit/SnapshotFiles.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

#include "app/ApplicationTitle.h"
#include "app/FolderRules.h"
#include "app/Messages.h"
#include "edit/JpegFile.h"
#include "engine/support/BmpFile.h"

namespace quadrel {
namespace {

// A missing key reads as 1, so it counts as chosen; any stored value other than 1 counts as not
// chosen.
bool Flag(const SettingsStore& settings, const char* key) {
  return settings.Ini().ReadInteger(settings_key::kSection, key, 1) == 1;
}

}  // namespace

SnapshotChoice ReadSnapshotChoice(const SettingsStore& settings) {
  SnapshotChoice c;
  c.full = Flag(settings, settings_key::kSnapFullSize);
  c.small = Flag(settings, settings_key::kSnapSmallSize);
  c.bmp = Flag(settings, settings_key::kSnapBmp);
  c.jpg = Flag(settings, settings_key::kSnapJpg);
  c.quality = settings.JpgCmp();
  return c;
}

SnapshotOutcome WriteSnapshotFiles(const Bitmap24& full, const Bitmap24& small, SettingsStore& settings) {
  SnapshotOutcome outcome;
  // Without a picture (nothing played yet, or the engine showed none) there is nothing to keep.
  if (full.Empty()) return outcome;
  bool created = false;
  std::string folder = UsableFolder(settings, settings_key::kSnapOutPutDir, &created);
  // Without a folder nothing is written and the outcome's folder stays empty.
  if (!created) return outcome;
  // A trailing slash lets the file names be appended directly.
  if (folder.empty() || folder.back() != '/') folder += '/';
  outcome.folder = folder;
  const SnapshotChoice c = ReadSnapshotChoice(settings);
  struct File {
    bool chosen;
    const Bitmap24& picture;
    const char* name;
    // std::function lets the two different lambda types share one array.
    std::function<bool(const Bitmap24&, const std::string&)> save;
  };
  const auto bmp = [](const Bitmap24& b, const std::string& f) { return SaveBmp24(b, f); };
  const auto jpg = [&c](const Bitmap24& b, const std::string& f) { return SaveJpeg(b, f, c.quality); };
  const File files[] = {
      {c.full && c.bmp, full, "Snapshot_full.bmp", bmp},
      {c.small && c.bmp, small, "Snapshot_small.bmp", bmp},
      {c.full && c.jpg, full, "Snapshot_full.jpg", jpg},
      {c.small && c.jpg, small, "Snapshot_small.jpg", jpg},
  };
  for (const File& file : files) {
    if (!file.chosen || file.picture.Empty()) continue;
    const std::string path = folder + file.name;
    // errno is cleared so that an old error is not reported as this save's reason; if the save
    // sets none, the message has no reason text.
    errno = 0;
    if (!file.save(file.picture, path)) {
      const int error = errno;
      ShowError("Cannot create file \"" + path + "\"." + (error ? std::string(" ") + std::strerror(error) : ""),
                ApplicationTitle());
      return outcome;
    }
  }
  // Skipped files, such as those of an empty small picture, still count as complete.
  outcome.complete = true;
  return outcome;
}

Bitmap24 StretchPicture(const Bitmap24& picture, int width, int height) {
  Bitmap24 out;
  if (picture.Empty() || width <= 0 || height <= 0) return out;
  out.Resize(width, height);
  SwsContext* sws = sws_getContext(picture.Width(), picture.Height(), AV_PIX_FMT_BGR24, width, height,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // If the context cannot be made, an empty picture is returned, not the zero-initialised one.
  if (!sws) return Bitmap24();
  // Frees the context on every return.
  const std::unique_ptr<SwsContext, decltype(&sws_freeContext)> owner(sws, sws_freeContext);
  const uint8_t* src[4] = {picture.Bits(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {picture.Stride(), 0, 0, 0};
  uint8_t* dst[4] = {out.Bits(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {out.Stride(), 0, 0, 0};
  sws_scale(sws, src, srcStride, 0, picture.Height(), dst, dstStride);
  return out;
}

}  // namespace quadrel
