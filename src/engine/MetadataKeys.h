#pragma once
// The metadata key names the program uses against the libraries' generic ones.

struct AVDictionary;

namespace quadrel {

// Renames "author" to "artist" and "year" to "date", the generic names under which
// the muxers write (and demuxers read) them; without this AVI and MP4 drop them.
// A key whose generic name is already present is left as it is.
void ToGenericMetadataKeys(AVDictionary*& metadata);

}  // namespace quadrel
