// quadrel-cli formats: the output format catalogue, one entry a line in catalogue
// order: code, tab, category text, tab, entry text.
#include <ostream>

#include "catalogue/FormatCatalogue.h"
#include "cli/Command.h"
#include "cli/Commands.h"

namespace quadrel::cli {

int RunFormatsCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "quadrel-cli formats: takes no arguments\nusage: quadrel-cli formats\n";
    return kExitUsage;
  }
  for (const TCatalogueEntry& entry : CatalogueEntries()) {
    out << entry.code << '\t' << entry.categoryText << '\t' << entry.text << '\n';
  }
  return kExitOk;
}

}  // namespace quadrel::cli
