#pragma once
// Seven colourings of one look, applied to the whole application (every window,
// secondary ones included, shows the current skin).
#include <array>

namespace quadrel {

inline constexpr std::array<const char*, 7> kSkinCaptions = {"Default", "Gray",  "Orange",    "Purple",
                                                             "Red",     "Green", "Light blue"};

// Applies skin 0..6 and returns true; any other index leaves the look as it is.
bool ApplySkin(int index);
// The applied skin, or -1 while the built-in default look shows.
int CurrentSkin();

}  // namespace quadrel
