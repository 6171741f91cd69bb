/*
 * Converts between a job's stored watermark layers and the dialog's entries and on-screen
 * placements, in both directions. BoxOf picks the image or the text set of box and opacity fields
 * by Kind, so reading a layer out and storing it back touch the same fields for a given kind.
 * Placements hold left, top, right and bottom as doubles, while records hold whole left, top,
 * width and height, rounded through RoundHalfEven.
 */
#include "edit/WaterMarkStore.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quadrel {

// NaN gives 0 and anything beyond the 32-bit range is clamped, so the final cast never overflows:
// 10.5 gives 10, 11.5 gives 12, -1e10 gives the int32 minimum.
int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  // The limits convert to double exactly, so equality here catches values that sit right on the
  // edge.
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

namespace {

// How a text layer looks, between a job's layer and the dialog's entry.
template <class From, class To>
void CopyTextLook(const From& from, To& to) {
  // Only these three fields are shared; the text itself and the image file are copied separately
  // by the callers.
  to.Font = from.Font;
  to.BackColor = from.BackColor;
  to.HasBackColor = from.HasBackColor;
}

// The box and opacity fields of a layer's kind: the image's for an image layer,
// the text's otherwise.
template <class Layer>
auto BoxOf(Layer& layer) {
  using Field = std::conditional_t<std::is_const_v<Layer>, const int32_t*, int32_t*>;
  // Pointers into the given layer, valid only while that layer lives; a const layer yields const
  // pointers, so PlacementOfLayer cannot write through them.
  struct Box {
    Field left, top, width, height, opacity;
  };
  if (layer.Kind == 1)
    return Box{&layer.ImageLeft, &layer.ImageTop, &layer.ImageWidth, &layer.ImageHeight, &layer.ImageOpacity};
  return Box{&layer.TextLeft, &layer.TextTop, &layer.TextWidth, &layer.TextHeight, &layer.TextOpacity};
}

}  // namespace

TWmItemRec EntryOfLayer(const TWmRec& layer) {
  TWmItemRec entry;
  entry.Kind = layer.Kind;
  entry.StartTime = layer.StartTime;
  entry.EndTime = layer.EndTime;
  CopyTextLook(layer, entry);
  entry.ImageFile = layer.ImageFile;
  // An image entry shows its file name as its text.
  entry.Text = layer.Kind == 1 ? layer.ImageFile : layer.Text;
  entry.Place = PlacementOfLayer(layer);
  return entry;
}

LayerPlacement PlacementOfLayer(const TWmRec& layer) {
  const auto box = BoxOf(layer);
  // Right and bottom are derived from the size: left 10 and width 100 give right 110.
  return {double(*box.left), double(*box.top), double(*box.left) + *box.width, double(*box.top) + *box.height,
          *box.opacity};
}

void StoreWaterMark(const std::vector<TWmItemRec>& entries, const std::vector<LayerPlacement>& placements,
                    const EffectValues& effects, bool processText, bool processImage, TlvFilesRecord& job) {
  job.Layers.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TWmItemRec& entry = entries[i];
    // placements may be shorter than entries; an entry without one is stored from a
    // default-constructed placement.
    const LayerPlacement place = i < placements.size() ? placements[i] : LayerPlacement{};
    TWmRec& layer = job.Layers[i];
    layer.ViewLayer = nullptr;
    // Kind is normalised and set before BoxOf, because BoxOf reads it to choose which fields get
    // the box; any kind other than 1 is stored as text.
    layer.Kind = entry.Kind == 1 ? 1 : 0;
    // With left 10.5 and right 20.5, left becomes 10 (half to even) and width 10.
    const auto box = BoxOf(layer);
    *box.left = RoundHalfEven(place.Left);
    *box.top = RoundHalfEven(place.Top);
    *box.width = RoundHalfEven(place.Right - place.Left);
    *box.height = RoundHalfEven(place.Bottom - place.Top);
    *box.opacity = place.Opacity;
    if (layer.Kind == 1) {
      layer.ImageFile = entry.ImageFile;
    } else {
      layer.Text = entry.Text;
      CopyTextLook(entry, layer);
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
