#pragma once
// The metadata lines of a file description.
#include <string>
#include <string_view>
#include <vector>

struct AVDictionary;

namespace quadrel {

// The name a stored tag key is shown as ("TIT2" → "title"); other keys unchanged.
std::string_view MetadataDisplayName(std::string_view key);

// Appends "<indent>Metadata:" and one "<indent>  <name padded to 16>: <value>" line per
// entry in stored order, leaving out "language". Adds nothing when there is no metadata
// or "language" is its only entry.
void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* metadata, const std::string& indent);

}  // namespace quadrel
