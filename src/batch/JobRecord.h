#pragma once
// The job record attached to each row of the job list, and its watermark layers.
// The editing dialogs change a record; the option builder and the frame hook read
// it while a batch runs (the progress window is modal then, so nothing writes it).
#include <cstdint>
#include <string>
#include <vector>

namespace quadrel {

// A 24-bit RGB colour in the low three bytes, red lowest. A value with the top
// byte kSystemColorFlag is a reference to a system colour (its low byte is the
// system colour's index) that is resolved to RGB when it is drawn.
using TColor = uint32_t;
inline constexpr TColor kSystemColorFlag = 0xFF000000u;

// Font style bits of a text layer.
enum TFontStyle : uint32_t {
  fsBold = 1u << 0,
  fsItalic = 1u << 1,
  fsUnderline = 1u << 2,
  fsStrikeOut = 1u << 3,
};

// The font of a text layer: face, size in points (96 pixels per inch), any set of
// the style bits above, and the glyph colour.
struct TFontInfo {
  std::string Name = "Arial";
  int32_t Size = 8;
  uint32_t Style = 0;
  TColor Color = 0x000000;
};

// One watermark layer. Kind 0 is a text layer, 1 an image layer; other values
// draw nothing. Coordinates are pixels of the decoded picture, origin top left.
struct TWmRec {
  // The effects dialog's on-screen item for this layer; set only on the dialog's
  // own objects, null on a job's copies, never read by the frame hook.
  void* ViewLayer = nullptr;
  std::string Text;
  TFontInfo Font;
  int32_t TextLeft = 0;
  int32_t TextTop = 0;
  int32_t TextWidth = 0;
  int32_t TextHeight = 0;
  int32_t TextOpacity = 255;  // 0..255, 255 the most opaque
  TColor BackColor = 0xFFFFFF;
  bool HasBackColor = false;
  std::string ImageFile;  // full path of a BMP file
  int32_t ImageLeft = 0;
  int32_t ImageTop = 0;
  int32_t ImageWidth = 0;   // size the dialog shows; the hook draws the image at its own size
  int32_t ImageHeight = 0;
  int32_t ImageOpacity = 255;  // 0..255
  int32_t Kind = 0;
  int32_t StartTime = 0;  // inclusive range of whole seconds of input time
  int32_t EndTime = 0;
};

// Neutral values of the colour adjustments.
inline constexpr int32_t kNeutralBrightness = 255;
inline constexpr int32_t kNeutralContrast = 0;
inline constexpr int32_t kNeutralSaturation = 255;
inline constexpr int32_t kNeutralExposure = 0;

// The record of one job-list row; owned by the row. Times are microseconds.
struct TlvFilesRecord {
  int32_t AddIndex = 0;      // position within the selection it was added with
  std::string SourceFile;    // full source path (the row caption)
  std::string DestFile;      // destination formed when the file was added
  int32_t DurationSec = 0;   // probe duration in whole seconds (truncated)
  int64_t TrimStart = 0;     // 0 = from the beginning
  int64_t TrimDuration = 0;  // 0 = to the end
  std::string ZoomMode = "lbox";  // "full", "lbox" or "pan"
  int32_t CropTop = 0;  // source pixels, even
  int32_t CropLeft = 0;
  int32_t CropBottom = 0;
  int32_t CropRight = 0;
  int32_t ViewCropUp = 0;  // margins as entered in the crop dialog, preview pixels
  int32_t ViewCropLeft = 0;
  int32_t ViewCropDown = 0;
  int32_t ViewCropRight = 0;
  std::vector<TWmRec> Layers;  // drawn in list order
  int32_t Brightness = kNeutralBrightness;
  int32_t Contrast = kNeutralContrast;
  int32_t Saturation = kNeutralSaturation;
  int32_t Exposure = kNeutralExposure;
  bool ProcessText = false;
  bool ProcessImage = false;
};

// True while the colour adjustments are neutral and either there are no layers or
// the first layer has neither text nor an image file. Only records that are not
// effect-free get the frame hook.
inline bool IsEffectFree(const TlvFilesRecord& r) {
  if (r.Brightness != kNeutralBrightness || r.Contrast != kNeutralContrast ||
      r.Saturation != kNeutralSaturation || r.Exposure != kNeutralExposure)
    return false;
  if (r.Layers.empty()) return true;
  const TWmRec& first = r.Layers.front();
  return first.Text.empty() && first.ImageFile.empty();
}

// True when any of the record's four crop values is above 0.
inline bool HasCrop(const TlvFilesRecord& r) {
  return r.CropTop > 0 || r.CropBottom > 0 || r.CropLeft > 0 || r.CropRight > 0;
}

}  // namespace quadrel
