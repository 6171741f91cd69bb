#include "edit/WaterMarkStore.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quadrel {

int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

TWmItemRec EntryOfLayer(const TWmRec& layer) {
  TWmItemRec entry;
  entry.Kind = layer.Kind;
  entry.StartTime = layer.StartTime;
  entry.EndTime = layer.EndTime;
  entry.Font = layer.Font;
  entry.BackColor = layer.BackColor;
  entry.HasBackColor = layer.HasBackColor;
  entry.ImageFile = layer.ImageFile;
  entry.Text = layer.Kind == 1 ? layer.ImageFile : layer.Text;
  entry.Place = PlacementOfLayer(layer);
  return entry;
}

LayerPlacement PlacementOfLayer(const TWmRec& layer) {
  if (layer.Kind == 1)
    return {double(layer.ImageLeft), double(layer.ImageTop), double(layer.ImageLeft) + layer.ImageWidth,
            double(layer.ImageTop) + layer.ImageHeight, layer.ImageOpacity};
  return {double(layer.TextLeft), double(layer.TextTop), double(layer.TextLeft) + layer.TextWidth,
          double(layer.TextTop) + layer.TextHeight, layer.TextOpacity};
}

void StoreWaterMark(const std::vector<TWmItemRec>& entries, const std::vector<LayerPlacement>& placements,
                    const EffectValues& effects, bool processText, bool processImage, TlvFilesRecord& job) {
  job.Layers.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TWmItemRec& entry = entries[i];
    const LayerPlacement place = i < placements.size() ? placements[i] : LayerPlacement{};
    TWmRec& layer = job.Layers[i];
    layer.ViewLayer = nullptr;
    const int32_t left = RoundHalfEven(place.Left);
    const int32_t top = RoundHalfEven(place.Top);
    const int32_t width = RoundHalfEven(place.Right - place.Left);
    const int32_t height = RoundHalfEven(place.Bottom - place.Top);
    if (entry.Kind == 1) {
      layer.ImageFile = entry.ImageFile;
      layer.ImageLeft = left;
      layer.ImageTop = top;
      layer.ImageWidth = width;
      layer.ImageHeight = height;
      layer.ImageOpacity = place.Opacity;
      layer.Kind = 1;
    } else {
      layer.Text = entry.Text;
      layer.TextLeft = left;
      layer.TextTop = top;
      layer.TextWidth = width;
      layer.TextHeight = height;
      layer.TextOpacity = place.Opacity;
      layer.Kind = 0;
      layer.Font = entry.Font;
      layer.BackColor = entry.BackColor;
      layer.HasBackColor = entry.HasBackColor;
    }
    layer.StartTime = entry.StartTime;
    layer.EndTime = entry.EndTime;
  }
  job.Brightness = effects.Brightness;
  job.Contrast = effects.Contrast;
  job.Saturation = effects.Saturation;
  job.Exposure = effects.Exposure;
  job.ProcessText = processText;
  job.ProcessImage = processImage;
}

}  // namespace quadrel
