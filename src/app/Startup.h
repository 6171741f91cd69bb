#pragma once
// The start-up steps that need no window, shared by quadrel and quadrel-cli:
// the machine-wide application-data folder is made, the shipped INI files are
// copied into it when missing, TGlobalObject is filled and the application
// title becomes the product title.
#include "app/GlobalObject.h"

namespace quadrel {

// A config folder that cannot be made or written gives one warning through
// Messages; the program goes on with the defaults (the format file is then read
// from the shipped copy).
TGlobalObject StartApplicationCore();

}  // namespace quadrel
