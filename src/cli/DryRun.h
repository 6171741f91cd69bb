#pragma once
// quadrel-cli convert --dry-run: every source with the output it would get (the
// "_(new_N)" name when the plain one is taken, counting the names handed out
// before it) and every problem found; writes nothing, not even the output folder.
#include <iosfwd>
#include <string>
#include <vector>

#include "probe/AVProbe.h"

namespace quadrel::cli {

struct DryRunPlan {
  std::vector<std::string> Sources;  // folders already replaced by their files
  int FormatCode = 0;
  std::string FileExt;
  std::string OutputFolder;  // as given or stored, not made
};

// One line per source ("SOURCE -> OUTPUT", then "  problem: ..." lines), or one
// "plan" JSON object per source. Returns 0 when every job could run, else 1.
int RunDryRun(const DryRunPlan& plan, TAVProbe& probe, std::ostream& out, bool json);

}  // namespace quadrel::cli
