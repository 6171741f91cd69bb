/*
 * Holds the fixed table of output formats by category and expands it into entries whose codes
 * combine the category index with the entry's place in it; the lookups by code and by text scan
 * that expansion.
 */
#include "catalogue/FormatCatalogue.h"

#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

const TCatalogueCategory kCategories[] = {
    {"Windows Meida Video", {"WMV Video(*.wmv)"}},
    {"MPEG-4 Video Formates", {"MPEG-4 Video(*.mp4)", "H.264/MPEG-4 AVC Video(*.mp4)"}},
    {"General Video formates",
     {"MPEG-1 Video (*.mpg)", "MPEG-2 Video (*.mpg)", "MPEG-4 Video (*.mp4)", "H.264/MPEG-4 AVC Video (*.mp4)",
      "AVI Video (*.avi)", "WMV Video (*.wmv)", "Divx Video (*.avi)", "Xvid Video (*.avi)",
      "DV - NTSC -Digital Video Format (*.dv)", "DV - PAL -Digital Video Format (*.dv)"}},
    {"General Audio formates",
     {"MP3 MPEG Layer-3 Audio (*.mp3)", "AAC Advenced Audio Codec (*.aac)", "M4A MPEG-4 Audio (*.m4a)",
      "WMA - Windows Meida Audio (*.wma)", "WAV - Waveform Audio (*.wav)", "OGG Vorbis Audio Codec (*.ogg)",
      "AC-3 Audio Codec (*.ac3)"}},
};

}  // namespace

std::span<const TCatalogueCategory> FormatCategories() { return kCategories; }

std::vector<TCatalogueEntry> CatalogueEntries() {
  std::vector<TCatalogueEntry> entries;
  int category = 0;
  for (const TCatalogueCategory& c : kCategories) {
    int position = 0;
    // position counts empty texts too, so an emptied text leaves the codes after it in place; "AVI
    // Video (*.avi)" in category 2 at place 4 is code 204.
    for (const char* text : c.entries) {
      if (*text) entries.push_back({FormatCode(category, position), category, c.text, text});
      ++position;
    }
    ++category;
  }
  return entries;
}

std::optional<TCatalogueEntry> FindEntryByCode(int code) {
  // Each lookup rebuilds the whole list and scans it in order.
  for (TCatalogueEntry& entry : CatalogueEntries()) {
    if (entry.code == code) return entry;
  }
  return std::nullopt;
}

std::optional<TCatalogueEntry> FindEntryByText(const std::string& text) {
  // Only the given text is trimmed, and the comparison is exact, case included.
  const std::string wanted = TrimText(text);
  for (TCatalogueEntry& entry : CatalogueEntries()) {
    if (entry.text == wanted) return entry;
  }
  return std::nullopt;
}

// Code 204 gives "formatInfo204".
std::string FormatSection(int code) { return "formatInfo" + std::to_string(code); }
std::string FormatSection(const std::string& code) { return "formatInfo" + code; }

}  // namespace quadrel
