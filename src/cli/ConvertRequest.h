#pragma once
// quadrel-cli convert's arguments as a request: what to convert, to which format
// and folder, and the edits every job gets. Parsing touches no file.
#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/EffectOptions.h"

namespace quadrel::cli {

struct TrimRequest {
  int64_t Start = 0;   // microseconds
  int64_t Length = 0;  // microseconds; 0 = to the end
};

struct CropRequest {
  int Top = 0, Bottom = 0, Left = 0, Right = 0;  // source pixels, even
};

struct ConvertRequest {
  std::vector<std::string> Files;  // files and folders as given
  std::optional<int> FormatCode;  // a catalogue code; none: the stored current format
  std::string OutDir;             // empty: the stored output folder
  std::optional<TrimRequest> Trim;
  std::optional<CropRequest> Crop;
  std::string Zoom;               // empty: the format's stored zoom
  int Jobs = 1;                   // "auto" (the default): one per core
  bool OpenFolder = false;
  bool Quiet = false;
  bool Json = false;              // one JSON object per line on out for every event
  bool DryRun = false;            // list the plan; write nothing
  EffectSettings Effects;
};

// The request, or none when the command ends here: the help was printed to out
// (status 0) or a usage error to err (status 2).
std::optional<ConvertRequest> ParseConvertRequest(const CommandArgs& args, std::ostream& out, std::ostream& err,
                                                  int& status);

// Sorts items by where their source stands among the files named (a stable sort:
// items of one source keep their order).
template <typename Item, typename SourceOf>
void InNamedOrder(std::vector<Item>& items, const std::vector<std::string>& files, SourceOf sourceOf) {
  auto position = [&files](const std::string& path) { return std::find(files.begin(), files.end(), path) - files.begin(); };
  std::stable_sort(items.begin(), items.end(),
                   [&](const Item& a, const Item& b) { return position(sourceOf(a)) < position(sourceOf(b)); });
}

// The catalogue's codes and names, one a line.
void ListFormats(std::ostream& to);

}  // namespace quadrel::cli
