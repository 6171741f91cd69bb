#include "player/QuietSoundLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace quadrel {
namespace {

extern "C" void SilentSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

}  // namespace

void QuietSoundLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    // SDL opens the same library by the same name, so the handler set here is the one
    // its sound back-end reports through. The library stays loaded for the process.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")))
      set(&SilentSoundLibraryError);
  });
}

}  // namespace quadrel
