/*
 * Turns a seek flag set into the library's bit mask and gives play states their names for
 * messages.
 */
#include "player/PlayerTypes.h"

namespace quadrel {

int SeekFlagsToLibrary(const TSeekFlags& flags) {
  int result = 0;
  // E.g. {sfBackward, sfAny} gives 1 | 4 = 5.
  for (TSeekFlag f : flags) result |= 1 << static_cast<int>(f);  // 1, 2, 4, 8 as the library numbers them
  return result;
}

const char* PlayStateName(TPlayState state) {
  switch (state) {
    case psPlay: return "psPlay";
    case psPause: return "psPause";
    case psResume: return "psResume";
    case psStep: return "psStep";
    case psStop: return "psStop";
    case psEnd: return "psEnd";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace quadrel
