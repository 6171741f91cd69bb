#include "edit/FrameEffects.h"

#include <QGuiApplication>

#include "edit/BlendBitmap.h"
#include "edit/ColorAdjust.h"
#include "edit/ImageLayer.h"
#include "edit/TextLayer.h"

namespace quadrel {
namespace {

// Reports are keyed by image file name; this key cannot be one.
constexpr const char* kNoFontsKey = "";

}  // namespace

FrameEffects::FrameEffects(LogFn log) : log_(std::move(log)) {}

void FrameEffects::Apply(const TlvFilesRecord& job, Bitmap24& frame, int64_t pts) {
  if (job.Brightness != kNeutralBrightness || job.Contrast != kNeutralContrast ||
      job.Saturation != kNeutralSaturation)
    AdjustColors(frame, job.Brightness, job.Contrast, job.Saturation);
  if (job.Exposure != kNeutralExposure) AdjustExposure(frame, static_cast<float>(job.Exposure));

  // The engine counts frame times from the start of the converted part; layers are
  // timed on the source's own time line, so a trimmed job adds back where it starts.
  const int64_t sourceTime = job.TrimStart > 0 ? pts + job.TrimStart : pts;
  const int64_t second = sourceTime / 1000000;
  for (const TWmRec& layer : job.Layers) {
    if (!LayerActiveAt(layer, second)) continue;
    if (layer.Kind == 0 && !layer.Text.empty()) {
      if (qGuiApp == nullptr) {
        ReportOnce(kNoFontsKey, "Text layers are not drawn: the process has no QGuiApplication");
        continue;
      }
      DrawTextLayer(frame, layer);
    } else if (layer.Kind == 1 && !layer.ImageFile.empty()) {
      if (const Bitmap24* image = LayerImage(layer.ImageFile))
        BlendBitmap(frame, *image, layer.ImageLeft, layer.ImageTop, layer.ImageOpacity);
    }
  }
}

const Bitmap24* FrameEffects::LayerImage(const std::string& fileName) {
  auto found = images_.find(fileName);
  if (found == images_.end()) {
    std::string error;
    found = images_.emplace(fileName, ReadLayerImage(fileName, error)).first;
    if (!found->second) ReportOnce(fileName, "Watermark image skipped: " + fileName + ": " + error);
  }
  return found->second ? &*found->second : nullptr;
}

void FrameEffects::ReportOnce(const std::string& key, const std::string& message) {
  if (reported_[key]) return;
  reported_[key] = true;
  if (log_) log_(message);
}

}  // namespace quadrel
