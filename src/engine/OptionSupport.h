#pragma once
// Pieces the option table, the presets and the targets share.
#include <string>

#include "engine/TaskOptionActions.h"
#include "engine/TaskSettings.h"
#include "engine/support/FFUtils.h"

namespace quadrel {

// "apre", "vpre", "spre" or "fpre" with a preset name or file.
void ApplyPreset(TaskSettings& settings, TaskOptionActions& actions, const std::string& option,
                 const std::string& value);

// A VCD/SVCD/DVD/DV target: type "vcd", "svcd", "dvd", "dv", "dv50"; norm "pal",
// "ntsc", "film" or anything else for "auto"; the default norm word decides when the
// norm cannot be guessed ("film", "ntsc", else PAL).
void ApplyTarget(TaskSettings& settings, TaskOptionActions& actions, const std::string& type,
                 const std::string& norm, const std::string& defaultNorm);

}  // namespace quadrel
