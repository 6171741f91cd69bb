// "apre", "vpre", "spre", "fpre": a built-in preset or a preset file, line by line.
#include <fstream>
#include <sstream>
#include <strings.h>

#include "engine/BuiltinPresets.h"
#include "engine/FFmpegException.h"
#include "engine/GenericOptions.h"
#include "engine/OptionSupport.h"
#include "engine/OptionTable.h"

namespace quadrel {

namespace {

// For fpre the value is always a file. Otherwise a built-in preset named by the value wins, then
// one named codec-value using the pending codec of the option's kind: codec libx264 and value fast
// look up libx264-fast.
const BuiltinPreset* FindForKind(const TaskSettings& settings, const std::string& option, const std::string& value) {
  if (option == "fpre") return nullptr;
  if (const BuiltinPreset* preset = FindBuiltinPreset(value)) return preset;
  const StreamKindSettings& kind = option == "vpre"   ? settings.pending.video
                                   : option == "apre" ? settings.pending.audio
                                                      : settings.pending.subtitle;
  // When no codec is chosen yet for that kind, only the plain name is tried.
  if (kind.codecName.empty()) return nullptr;
  return FindBuiltinPreset(kind.codecName + "-" + value);
}

// Returns false when the file cannot be opened or reading fails; text is left unchanged then.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  text = content.str();
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void ApplyPreset(TaskSettings& settings, TaskOptionActions& actions, const std::string& option,
                 const std::string& value) {
  std::string text;
  if (const BuiltinPreset* preset = FindForKind(settings, option, value))
    text = preset->text;
  else if (!ReadFile(value, text))
    throw FFmpegException("Preset " + Quoted(value) + " not found");

  // Each non-blank line is key=value with both sides trimmed. A line without '=' or with an empty
  // side is a syntax error that names the preset.
  std::istringstream lines(TrimText(text));
  std::string line;
  while (std::getline(lines, line)) {
    line = TrimText(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    const std::string key = equals == std::string::npos ? line : TrimText(line.substr(0, equals));
    const std::string argument = equals == std::string::npos ? std::string() : TrimText(line.substr(equals + 1));
    if (key.empty() || argument.empty()) throw FFmpegException(value + ": Invalid syntax: " + Quoted(line));
    // Codec keys, in any letter case, go through the full option setter under their lower-case
    // name; any other key must be accepted by the generic options, or the preset fails.
    if (strcasecmp(key.c_str(), "acodec") == 0 || strcasecmp(key.c_str(), "vcodec") == 0 ||
        strcasecmp(key.c_str(), "scodec") == 0) {
      std::string lower = key;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      SetOption(settings, actions, lower, argument);
    } else if (!SetGenericOption(settings, key, argument)) {
      throw FFmpegException(value + ": Invalid option or argument: " + Quoted(line) + ", parsed as " + Quoted(key) +
                            " = " + Quoted(argument));
    }
  }
}

}  // namespace quadrel
