#pragma once
// TItemInfo: what stands behind each row of a format picker.
namespace quadrel {

struct TItemInfo {
  bool IsEntry = false;     // the row is a format entry
  bool IsCategory = false;  // the row is a category heading
  bool Collapsed = false;   // on a category row: its entries are hidden
  int Code = 0;             // category row: category index; entry row: format code
};

}  // namespace quadrel
