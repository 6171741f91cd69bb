#pragma once
// The entry function of every subcommand, one per file named after it.
#include "cli/Command.h"

namespace quadrel::cli {

int RunHelpCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunFormatsCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunProbeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunEngineCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunConvertCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunSettingsCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);
int RunPlayCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace quadrel::cli
