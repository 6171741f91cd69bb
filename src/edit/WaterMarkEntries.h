#pragma once
// The layer list of the effects and watermark dialog, without widgets: one entry
// object per list entry in drawing order (first drawn first), the selection, and
// the list commands' rules (delete, up, down, the time range of an entry).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/JobRecord.h"

namespace quadrel {

// Where an entry's on-screen layer lies, in frame pixels, and its opacity 0..255.
struct LayerPlacement {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Opacity = 255;
};

// One entry of the layer list. While the dialog is open its on-screen layer holds
// the layer's position, size and opacity; the entry holds the rest.
struct TWmItemRec {
  int Id = 0;  // unique within the list, so a frame's visibility can name entries
  std::string Text;  // a text layer's text, or an image layer's path (the list caption)
  TFontInfo Font;
  TColor BackColor = 0x008000;
  bool HasBackColor = false;
  std::string ImageFile;
  int32_t Kind = 0;  // 0 text, 1 image
  int32_t StartTime = 0;  // whole seconds, inclusive
  int32_t EndTime = 0;
  void* ViewLayer = nullptr;  // the dialog's on-screen layer; not owned here
  LayerPlacement Place;       // where the layer goes while it has no on-screen layer
};

class WaterMarkEntries {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::vector<TWmItemRec>& Items() const { return items_; }
  TWmItemRec& At(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const TWmItemRec& At(int index) const { return items_.at(static_cast<std::size_t>(index)); }

  // The selected entry, -1 without one.
  int Selected() const { return selected_; }
  void Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }
  int IndexOf(const void* viewLayer) const;
  int IndexOfId(int id) const;

  // Appends the entry (giving it a fresh Id), selects it and returns its index.
  int Append(TWmItemRec item);
  // Deletes the selected entry and returns it (so its on-screen layer can go with
  // it); selects the entry before it, or the new first one when the first went.
  // Nothing happens without a selection.
  std::optional<TWmItemRec> DeleteSelected();
  // Swap the selected entry with its neighbour and keep it selected; false when
  // there is none selected or it is already first (last).
  bool MoveSelectedUp();
  bool MoveSelectedDown();
  void Clear();

 private:
  std::vector<TWmItemRec> items_;
  int selected_ = -1;
  int nextId_ = 1;
};

// Keeps a start and end second inside 0..maximum with the start at least one below
// the end (when the maximum allows it); which one gives way is the one not moved.
struct TimeRange {
  int32_t Start = 0;
  int32_t End = 0;
};
TimeRange ClampTimeRange(TimeRange wanted, int32_t maximum, bool startMoved);

}  // namespace quadrel
