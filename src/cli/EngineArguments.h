#pragma once
// The command line of "quadrel-cli engine": [INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS]
// OUTPUT, as the classic transcoder reads it. Options before -i become the input
// record's option text, options after it the output record's, one "name=value"
// line per option in command-line order.
#include <optional>
#include <string>
#include <vector>

namespace quadrel::cli {

struct EngineArguments {
  std::string input;
  std::string output;
  std::string inputOptions;   // option lines for TInputOptions::ExtOptions
  std::string outputOptions;  // option lines for TOutputOptions::ExtOptions
  int codecThreads = 0;       // --threads
  bool quiet = false;         // --quiet
  std::string logLevel;       // --log; "" = no log
};

// True for the option names that take no argument on the command line.
bool IsFlagOption(const std::string& name);

// Parses the arguments after the subcommand name. On a usage error returns nothing
// and sets error to a one-line reason.
std::optional<EngineArguments> ParseEngineArguments(const std::vector<std::string>& args, std::string& error);

}  // namespace quadrel::cli
