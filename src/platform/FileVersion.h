#pragma once
// The executable's own file version (the project version, 3.6.0.0).
namespace quadrel::platform {

struct FileVersion {
  int major = 0;
  int minor = 0;
  int release = 0;
  int build = 0;
};

FileVersion ExecutableVersion();

}  // namespace quadrel::platform
