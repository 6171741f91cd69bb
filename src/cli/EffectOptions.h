#pragma once
// The effect options of quadrel-cli convert: colour values and text and image
// layers, set on each job exactly as the effects dialog's Ok would set them.
//   --brightness B (0..512)  --contrast C (-100..100)  --saturation S (0..512)
//   --exposure X (-255..512)
//   --text "TEXT" | --image FILE.bmp   starts a layer; the options after it apply to it:
//   --at X,Y  --font FACE  --size POINTS  --bold  --italic  --color RRGGBB
//   --background RRGGBB  --opacity 0..255  --seconds START-END
#include <optional>
#include <string>
#include <vector>

#include "batch/JobRecord.h"
#include "cli/Command.h"

namespace quadrel::cli {

// One layer as given on the command line; the rest of its record is filled when
// it is applied to a job (the text's measured extent, the image's own size).
struct LayerOption {
  TWmRec Layer;               // Kind, Text or ImageFile, font, colours, opacity
  bool HasPosition = false;   // --at given; otherwise the layer is centred
  bool HasSeconds = false;    // --seconds given; otherwise the whole file
};

struct EffectSettings {
  std::optional<int32_t> Brightness, Contrast, Saturation, Exposure;
  std::vector<LayerOption> Layers;
  bool Any() const { return Brightness || Contrast || Saturation || Exposure || !Layers.empty(); }
};

// Removes the effect options (and their values) from args, keeping every other
// argument in order. Returns a usage error text, or an empty text.
std::string TakeEffectOptions(CommandArgs& args, EffectSettings& settings);

// Sets the job's colour values and appends its layers. A text layer's rectangle is
// its text's extent in its font (this needs Qt's fonts: a QGuiApplication is made
// when the process has none); an image layer takes its picture's own size, so its
// file is read here. A layer without --at is centred on a picture of the given
// size (at 0,0 when the size is not known); a layer without --seconds lasts from
// second 0 to the job's last whole second. Returns an error text (an image that
// cannot be read), or an empty text.
std::string ApplyEffectOptions(const EffectSettings& settings, TlvFilesRecord& job, int pictureWidth = 0,
                               int pictureHeight = 0);

// The lines that describe the effect options in a help text.
const char* EffectOptionsUsage();

// Both steps for one job.
std::string TakeEffectOptions(CommandArgs& args, TlvFilesRecord& job);

}  // namespace quadrel::cli
