/*
 * Keeps the layer entries in a vector in drawing order, with a selected index that every edit
 * keeps in range or at -1. Ids come from a counter, and the counter is not reset by Clear.
 */
#include "edit/WaterMarkEntries.h"

#include <algorithm>
#include <utility>

namespace quadrel {

int WaterMarkEntries::IndexOf(const void* viewLayer) const {
  // Entries without an on-screen layer also hold nullptr, so a null search must not match them.
  if (viewLayer == nullptr) return -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].ViewLayer == viewLayer) return i;
  return -1;
}

int WaterMarkEntries::IndexOfId(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].Id == id) return i;
  return -1;
}

int WaterMarkEntries::Append(TWmItemRec item) {
  // Any Id already in the item is replaced, so deleted ids are never given out again.
  item.Id = nextId_++;
  items_.push_back(std::move(item));
  selected_ = Count() - 1;
  return selected_;
}

std::optional<TWmItemRec> WaterMarkEntries::DeleteSelected() {
  if (selected_ < 0 || selected_ >= Count()) return std::nullopt;
  const auto at = items_.begin() + selected_;
  TWmItemRec removed = std::move(*at);
  items_.erase(at);
  // Example: with three entries, deleting index 2 selects 1; deleting index 0 selects the former
  // second entry, now at 0.
  if (selected_ > 0)
    --selected_;
  else
    selected_ = items_.empty() ? -1 : 0;
  return removed;
}

bool WaterMarkEntries::MoveSelectedUp() {
  if (selected_ <= 0 || selected_ >= Count()) return false;
  std::swap(items_[static_cast<std::size_t>(selected_)], items_[static_cast<std::size_t>(selected_ - 1)]);
  --selected_;
  return true;
}

bool WaterMarkEntries::MoveSelectedDown() {
  if (selected_ < 0 || selected_ >= Count() - 1) return false;
  std::swap(items_[static_cast<std::size_t>(selected_)], items_[static_cast<std::size_t>(selected_ + 1)]);
  ++selected_;
  return true;
}

void WaterMarkEntries::Clear() {
  items_.clear();
  selected_ = -1;
}

TimeRange ClampTimeRange(TimeRange wanted, int32_t maximum, bool startMoved) {
  maximum = std::max(maximum, 0);
  TimeRange r{std::clamp(wanted.Start, 0, maximum), std::clamp(wanted.End, 0, maximum)};
  if (maximum < 1) return {0, 0};
  if (r.End - r.Start >= 1) return r;
  // Example, maximum 10 and wanted {7, 7}: a moved start gives {6, 7}, a moved end gives {7, 8};
  // {0, 0} with a moved start gives {0, 1}.
  if (startMoved) {  // the moved start stops one below the end
    r.End = std::max(r.End, 1);
    r.Start = std::min(r.Start, r.End - 1);
  } else {  // the moved end stops one above the start
    r.Start = std::min(r.Start, maximum - 1);
    r.End = std::max(r.End, r.Start + 1);
  }
  return r;
}

}  // namespace quadrel
