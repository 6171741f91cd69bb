/*
 * Parses the effect options of the convert command and applies them to job records in two steps.
 * TakeEffectOptions walks the arguments once. It sets the optional colour values and builds a list
 * of layers, where each layer option edits the last layer started by --text or --image and every
 * other argument is kept in order. ApplyEffectOptions then works per job: it sizes each layer by
 * measuring its text in its font or by reading its image. It centres layers that have no position,
 * spans layers without seconds over the whole file, appends them and sets the colour values.
 */
#include "cli/EffectOptions.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "batch/NumberText.h"
#include "edit/GuiApplication.h"
#include "edit/ImageLayer.h"
#include "edit/LayerFont.h"

namespace quadrel::cli {
namespace {

// What a new layer gets in the effects dialog: opacity 125 (the transparency
// slider's start), 26 points, blue text, a green background that is switched off.
constexpr int32_t kNewLayerOpacity = 125;
constexpr int32_t kNewTextSize = 26;
constexpr TColor kNewTextColor = 0xFF0000;        // blue (red lowest)
constexpr TColor kNewBackgroundColor = 0x008000;  // green

// Inclusive bounds: NumberIn accepts both ends.
struct Range {
  int64_t low, high;
};

std::string RangeText(Range r) { return std::to_string(r.low) + ".." + std::to_string(r.high); }

// Parses a whole number and accepts it only inside r, both ends included; the int32_t cast keeps
// the value because every range here lies within int32_t.
std::optional<int32_t> NumberIn(std::string_view text, Range r) {
  const auto v = ParseInteger(text);
  if (!v || *v < r.low || *v > r.high) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// RRGGBB (a leading # is allowed) as a record colour with red in the lowest byte.
std::optional<TColor> ParseColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Builds the RRGGBB value one hex digit at a time, most significant digit first.
    rgb = rgb * 16 + static_cast<uint32_t>(digit);
  }
  // Swaps the red and blue bytes: for "#112233", rgb is 0x112233 and the result is 0x332211, with
  // red 0x11 in the lowest byte.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// "A,B" or "A-B" with both parts whole numbers; the separator must not be the sign
// of the first number.
std::optional<std::pair<int64_t, int64_t>> ParsePair(std::string_view text, char separator) {
  // The search starts at index 1 so that a leading minus is the first number's sign: in "-5-10"
  // the split is at index 2, giving -5 and 10.
  const auto at = text.find(separator, 1);
  if (at == std::string_view::npos) return std::nullopt;
  const auto a = ParseInteger(text.substr(0, at));
  const auto b = ParseInteger(text.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// std::nearbyint uses the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// These ranges match the numbers printed by EffectOptionsUsage, so changing one means changing the
// other.
constexpr Range kBrightness{0, 512}, kContrast{-100, 100}, kSaturation{0, 512}, kExposure{-255, 512};
constexpr Range kOpacity{0, 255}, kFontSize{1, 1000};
// Bounds for the --at and --seconds values, which are parsed as int64_t but stored in int32_t
// record fields.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

}  // namespace

// Arguments that are not effect options are copied to rest, which replaces args only on success;
// on an error args is left as it was and the first problem is returned.
std::string TakeEffectOptions(CommandArgs& args, EffectSettings& settings) {
  CommandArgs rest;
  // The layer the layer options edit, which is the last one added; it points into settings.Layers
  // and is reset after each emplace_back, so a reallocation there never leaves it stale.
  LayerOption* layer = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // A valued option takes the next argument whatever it looks like, so "--text --bold" makes a
    // text layer that reads "--bold".
    const bool flag = name == "--bold" || name == "--italic";
    const bool valued = name == "--brightness" || name == "--contrast" || name == "--saturation" ||
                        name == "--exposure" || name == "--text" || name == "--image" || name == "--at" ||
                        name == "--font" || name == "--size" || name == "--color" || name == "--background" ||
                        name == "--opacity" || name == "--seconds";
    if (!flag && !valued) {
      rest.push_back(name);
      continue;
    }
    if (valued && i + 1 >= args.size()) return name + " needs a value";
    const std::string value = valued ? args[++i] : std::string();

    // Stores an in-range colour value in its optional field; a repeat of the same option
    // overwrites the earlier value.
    auto colourValue = [&](std::optional<int32_t>& field, Range r) -> std::string {
      const auto v = NumberIn(value, r);
      if (!v) return name + " takes a whole number from " + RangeText(r) + ", not '" + value + "'";
      field = *v;
      return {};
    };
    std::string error;
    if (name == "--brightness") error = colourValue(settings.Brightness, kBrightness);
    else if (name == "--contrast") error = colourValue(settings.Contrast, kContrast);
    else if (name == "--saturation") error = colourValue(settings.Saturation, kSaturation);
    else if (name == "--exposure") error = colourValue(settings.Exposure, kExposure);
    if (!error.empty()) return error;
    // The colour values are done; the layer checks below concern only the remaining options.
    if (name == "--brightness" || name == "--contrast" || name == "--saturation" || name == "--exposure") continue;

    if (name == "--text" || name == "--image") {
      if (value.empty()) return name + " needs a non-empty value";
      LayerOption& added = settings.Layers.emplace_back();
      TWmRec& l = added.Layer;
      // Kind 0 is a text layer and 1 an image layer, the meaning every test of Kind in this file
      // uses.
      l.Kind = name == "--text" ? 0 : 1;
      (l.Kind == 0 ? l.Text : l.ImageFile) = value;
      // Both opacities start at the dialog's value; --opacity later changes only the one that
      // matches Kind.
      l.TextOpacity = l.ImageOpacity = kNewLayerOpacity;
      l.Font.Size = kNewTextSize;
      l.Font.Color = kNewTextColor;
      l.BackColor = kNewBackgroundColor;
      // The background colour is stored but off until --background switches it on.
      l.HasBackColor = false;
      layer = &added;
      continue;
    }

    // The layer options.
    if (layer == nullptr) return name + " must follow --text or --image";
    TWmRec& l = layer->Layer;
    const bool textOnly = name == "--font" || name == "--size" || name == "--bold" || name == "--italic" ||
                          name == "--color" || name == "--background";
    // Font and colour options are refused on image layers, while --at, --opacity and --seconds
    // apply to both kinds.
    if (textOnly && l.Kind != 0) return name + " applies to text layers only";
    if (name == "--at") {
      const auto xy = ParsePair(value, ',');
      // Both coordinates must fit in int32_t; negative values are accepted.
      if (!xy || xy->first < kInt32Min || xy->first > kInt32Max || xy->second < kInt32Min || xy->second > kInt32Max)
        return "--at takes X,Y in whole pixels, not '" + value + "'";
      (l.Kind == 0 ? l.TextLeft : l.ImageLeft) = static_cast<int32_t>(xy->first);
      (l.Kind == 0 ? l.TextTop : l.ImageTop) = static_cast<int32_t>(xy->second);
      layer->HasPosition = true;
    } else if (name == "--font") {
      if (value.empty()) return "--font needs a face name";
      l.Font.Name = value;
    } else if (name == "--size") {
      const auto v = NumberIn(value, kFontSize);
      if (!v) return "--size takes points from " + RangeText(kFontSize) + ", not '" + value + "'";
      l.Font.Size = *v;
    } else if (name == "--bold") {
      // Style bits accumulate, so --bold --italic sets both.
      l.Font.Style |= fsBold;
    } else if (name == "--italic") {
      l.Font.Style |= fsItalic;
    } else if (name == "--color" || name == "--background") {
      const auto c = ParseColor(value);
      if (!c) return name + " takes a colour as RRGGBB in hexadecimal, not '" + value + "'";
      if (name == "--color") {
        l.Font.Color = *c;
      } else {
        l.BackColor = *c;
        l.HasBackColor = true;
      }
    } else if (name == "--opacity") {
      const auto v = NumberIn(value, kOpacity);
      if (!v) return "--opacity takes a whole number from " + RangeText(kOpacity) + ", not '" + value + "'";
      (l.Kind == 0 ? l.TextOpacity : l.ImageOpacity) = *v;
    } else if (name == "--seconds") {
      const auto range = ParsePair(value, '-');
      // END must not come before START, and "0-0" is accepted; "-3-5" splits after "-3", so START
      // is -3 and is refused.
      if (!range || range->first < 0 || range->second < range->first || range->second > kInt32Max)
        return "--seconds takes START-END in whole seconds with 0 <= START <= END, not '" + value + "'";
      l.StartTime = static_cast<int32_t>(range->first);
      l.EndTime = static_cast<int32_t>(range->second);
      layer->HasSeconds = true;
    }
  }
  args = std::move(rest);
  return {};
}

// The layers are built in a local list and the colour values are set only after the loop, so any
// failure returns with the job unchanged.
std::string ApplyEffectOptions(const EffectSettings& settings, TlvFilesRecord& job, int pictureWidth,
                               int pictureHeight) {
  std::vector<TWmRec> layers;
  for (const LayerOption& option : settings.Layers) {
    TWmRec l = option.Layer;
    int width = 0, height = 0;
    if (l.Kind == 0) {
      // When no Qt GUI application can be used, the text cannot be measured and the job stays
      // unchanged.
      if (!EnsureGuiApplication()) return "text layers need fonts, and this process has no Qt GUI application";
      const QSize extent = MeasureLayerText(l.Text, l.Font);
      l.TextWidth = width = extent.width();
      l.TextHeight = height = extent.height();
    } else {
      std::string error;
      const auto image = ReadLayerImage(l.ImageFile, error);
      if (!image) return "Cannot read the image " + l.ImageFile + ": " + error;
      l.ImageWidth = width = image->Width();
      l.ImageHeight = height = image->Height();
    }
    // Example: a 100x40 text on a 1920x1080 picture gets left 910 and top 520; a 101-wide text
    // gives 909.5, which rounds to the even 910.
    if (!option.HasPosition && pictureWidth > 0 && pictureHeight > 0) {
      // Centred as the dialog places a new layer: the rectangle rounded, halves to even.
      (l.Kind == 0 ? l.TextLeft : l.ImageLeft) = RoundHalfEven(pictureWidth / 2.0 - width / 2.0);
      (l.Kind == 0 ? l.TextTop : l.ImageTop) = RoundHalfEven(pictureHeight / 2.0 - height / 2.0);
    }
    if (!option.HasSeconds) {
      l.StartTime = 0;
      // When the job's duration is not known (0 or less), the end is the largest int32_t.
      l.EndTime = job.DurationSec > 0 ? job.DurationSec : std::numeric_limits<int32_t>::max();
    }
    layers.push_back(std::move(l));
  }
  if (settings.Brightness) job.Brightness = *settings.Brightness;
  if (settings.Contrast) job.Contrast = *settings.Contrast;
  if (settings.Saturation) job.Saturation = *settings.Saturation;
  if (settings.Exposure) job.Exposure = *settings.Exposure;
  // New layers go after any the job already has, in command-line order.
  job.Layers.insert(job.Layers.end(), layers.begin(), layers.end());
  return {};
}

const char* EffectOptionsUsage() {
  return "Effects (each job gets them):\n"
         "  --brightness B         0..512 (255 keeps the picture)\n"
         "  --contrast C           -100..100 (0 keeps it)\n"
         "  --saturation S         0..512 (255 keeps it)\n"
         "  --exposure X           -255..512 (0 keeps it)\n"
         "  --text TEXT            starts a text layer\n"
         "  --image FILE.bmp       starts an image layer\n"
         "Layer options (after --text or --image, for that layer):\n"
         "  --at X,Y               top-left corner in picture pixels (default: centred)\n"
         "  --seconds START-END    whole seconds of input time, inclusive (default: the whole file)\n"
         "  --opacity 0..255       default 125, as the effects dialog starts a layer: the layer is\n"
         "                         mixed about half and half with the picture; 255 draws it solid\n"
         "  --font FACE (default Arial)  --size POINTS (default 26)  --bold  --italic\n"
         "  --color RRGGBB (default 0000FF)  --background RRGGBB (default none)\n";
}

// No picture size is passed here, so layers without --at are not centred.
std::string TakeEffectOptions(CommandArgs& args, TlvFilesRecord& job) {
  EffectSettings settings;
  if (std::string error = TakeEffectOptions(args, settings); !error.empty()) return error;
  return ApplyEffectOptions(settings, job);
}

}  // namespace quadrel::cli
