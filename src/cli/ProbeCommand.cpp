// quadrel-cli probe FILE...: the description of each file, as the probe writes it.
#include <ostream>

#include "cli/Commands.h"
#include "engine/support/FFmpegLoader.h"
#include "probe/AVProbe.h"

namespace quadrel::cli {

int RunProbeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "usage: quadrel-cli probe FILE...\n";
    return kExitUsage;
  }
  TFFmpegLoader& loader = TFFmpegLoader::Instance();
  if (loader.Folder().empty()) loader.SetFolder(DefaultLibraryFolder());
  if (!loader.Load(kEngineLibraries)) {
    err << loader.LastErrorText() << '\n';
    return kExitFailed;
  }

  // Every argument is a file name, whatever it starts with.
  TAVProbe probe;
  bool allLoaded = true;
  for (const std::string& file : args) {
    if (probe.LoadFile(file)) {
      out << probe.GetFileInfoText();
    } else {
      // The probe's reason names the file already; the path is written once.
      const std::string& reason = probe.LastErrorText();
      const std::string prefix = file + ": ";
      err << prefix << (reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason) << '\n';
      allLoaded = false;
    }
  }
  probe.CloseFile();
  return allLoaded ? kExitOk : kExitFailed;
}

}  // namespace quadrel::cli
