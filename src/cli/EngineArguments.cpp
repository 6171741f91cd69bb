/*
 * Parses the engine subcommand's command line into an input file, an output file, two option texts
 * and three tool settings. Single-dash options go to the input text until -i is seen and to the
 * output text after it, one name=value line each. Short stream forms are renamed first, and flag
 * options get the value 1. Bare words collect as positional arguments; exactly one must be given,
 * and none may come before -i.
 */
#include "cli/EngineArguments.h"

#include <array>
#include <charconv>
#include <strings.h>
#include <string_view>

namespace quadrel::cli {
namespace {

// Switches of the option table that are on/off flags, the ones whose value is
// ignored and that the classic tool took without an argument, and the names
// users type out of habit.
constexpr std::array<std::string_view, 31> kFlagOptions = {
    "dump", "hex", "re", "loop_input", "shortest", "intra", "vn", "an", "sn", "sameq", "deinterlace",
    "psnr", "qphist", "force_fps", "isync", "copyts", "xerror", "benchmark", "vstats", "newaudio",
    "newvideo", "newsubtitle", "y", "L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters",
};

// The short forms users type today, as the names they stand for.
std::string OptionName(const std::string& typed) {
  // Typed forms mapped to the older option names; anything not listed passes unchanged, so "c:v"
  // becomes "vcodec" and "c:d" stays "c:d".
  static constexpr std::pair<std::string_view, std::string_view> kShortForms[] = {
      {"c:v", "vcodec"}, {"c:a", "acodec"}, {"codec:v", "vcodec"}, {"codec:a", "acodec"},
      {"b:v", "b"},      {"b:a", "ab"},     {"c:s", "scodec"},     {"codec:s", "scodec"},
  };
  for (const auto& [form, name] : kShortForms)
    if (typed == form) return std::string(name);
  return typed;
}

// Lines are joined by one newline with none at the end: adding a=1 and then b=2 gives "a=1\nb=2".
void AppendLine(std::string& text, const std::string& name, const std::string& value) {
  if (!text.empty()) text += '\n';
  text += name;
  text += '=';
  text += value;
}

// A level name of the log collector, or a number on the libraries' scale.
bool IsLogLevel(const std::string& text) {
  // Names compare without regard to case, so "Warning" is accepted.
  static const char* const kNames[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug"};
  for (const char* name : kNames) {
    if (strcasecmp(name, text.c_str()) == 0) return true;
  }
  int number = 0;
  const char* end = text.data() + text.size();
  // Only the form of a number is checked here; an empty text fails the first test below, and the
  // caller stores the text itself.
  auto [ptr, ec] = std::from_chars(text.data() + (!text.empty() && text[0] == '-'), end, number);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Accepts only digits that fill the whole text and fit in int; from_chars takes no leading plus,
// and a minus is refused by the value check.
bool ParseCount(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

bool IsFlagOption(const std::string& name) {
  for (std::string_view flag : kFlagOptions) {
    if (flag == name) return true;
  }
  return false;
}

std::optional<EngineArguments> ParseEngineArguments(const std::vector<std::string>& args, std::string& error) {
  EngineArguments result;
  bool haveInput = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the following argument for the current option and moves i past it, or sets error and
    // returns null when arg is the last one.
    auto next = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string("missing ") + what + " after " + arg;
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--quiet") {
      result.quiet = true;
    } else if (arg == "--threads") {
      const std::string* value = next("a thread count");
      if (!value) return std::nullopt;
      if (!ParseCount(*value, result.codecThreads)) {
        error = "--threads takes a count of 0 or more, not '" + *value + "'";
        return std::nullopt;
      }
    } else if (arg == "--log") {
      const std::string* value = next("a log level");
      if (!value) return std::nullopt;
      if (!IsLogLevel(*value)) {
        error = "--log takes quiet, panic, fatal, error, warning, info, verbose, debug or a number, not '" + *value + "'";
        return std::nullopt;
      }
      result.logLevel = *value;
    } else if (arg == "-i") {
      const std::string* value = next("an input file");
      if (!value) return std::nullopt;
      // A second -i is refused, and so is any bare word before the first -i, because the output
      // must come after the input.
      if (haveInput) {
        error = "a conversion takes one input file";
        return std::nullopt;
      }
      if (!positional.empty()) {
        error = "unexpected argument '" + positional.front() + "' before -i";
        return std::nullopt;
      }
      result.input = *value;
      haveInput = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') {
      const std::string name = OptionName(arg.substr(1));
      std::string value = "1";
      if (!IsFlagOption(name)) {
        const std::string* v = next("a value");
        if (!v) return std::nullopt;
        value = *v;
      }
      // A line break in a value would split it into extra name=value lines in the option text.
      if (value.find_first_of("\r\n") != std::string::npos) {
        error = "the value of -" + name + " spans several lines";
        return std::nullopt;
      }
      AppendLine(haveInput ? result.outputOptions : result.inputOptions, name, value);
    } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
      error = "unknown option " + arg;
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (!haveInput) {
    error = "no input file (-i INPUT)";
    return std::nullopt;
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "no output file" : "more than one output file";
    return std::nullopt;
  }
  result.output = positional.front();
  return result;
}

}  // namespace quadrel::cli
