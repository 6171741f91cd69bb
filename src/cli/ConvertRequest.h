#pragma once
// quadrel-cli convert's arguments as a request: what to convert, to which format
// and folder, and the edits every job gets. Parsing touches no file.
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
  std::vector<std::string> Files;
  std::optional<int> FormatCode;  // a catalogue code; none: the stored current format
  std::string OutDir;             // empty: the stored output folder
  std::optional<TrimRequest> Trim;
  std::optional<CropRequest> Crop;
  std::string Zoom;               // empty: the format's stored zoom
  int Jobs = 1;
  bool OpenFolder = false;
  bool Quiet = false;
  EffectSettings Effects;
};

// The request, or none when the command ends here: the help was printed to out
// (status 0) or a usage error to err (status 2).
std::optional<ConvertRequest> ParseConvertRequest(const CommandArgs& args, std::ostream& out, std::ostream& err,
                                                  int& status);

// The catalogue's codes and names, one a line.
void ListFormats(std::ostream& to);

}  // namespace quadrel::cli
