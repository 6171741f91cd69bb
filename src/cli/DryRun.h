#pragma once
// quadrel-cli convert --dry-run: every source with the output it would get (the
// "_(new_N)" name when the plain one is taken, counting the names handed out
// before it), its notes and every problem found; writes nothing, not even the
// output folder.
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/BatchPlan.h"
#include "batch/BatchProgress.h"

namespace quadrel::cli {

// The plan and the sources that could not be added, in the order the files were
// named: one line per source ("SOURCE -> OUTPUT", then "  note: ..." and
// "  problem: ..." lines), or one "plan" JSON object per source. Returns 0 when
// every job could run, else 1.
int RunDryRun(const BatchPlan& plan, const std::vector<BatchJobResult>& unreadable,
              const std::vector<std::string>& files, bool json, std::ostream& out);

}  // namespace quadrel::cli
