/*
 * Fills the file version from the build's project version macros.
 */
#include "platform/FileVersion.h"

#include "quadrel/Version.h"

namespace quadrel::platform {

FileVersion ExecutableVersion() {
  return {QUADREL_VERSION_MAJOR, QUADREL_VERSION_MINOR, QUADREL_VERSION_PATCH, QUADREL_VERSION_TWEAK};
}

}  // namespace quadrel::platform
