// quadrel-cli settings FORMAT [KEY=VALUE ...]: shows a catalogue format's stored
// options and changes them through the settings dialog's own model, so every
// value meets the dialog's rules and messages before it is stored.
#include <algorithm>
#include <optional>
#include <ostream>
#include <strings.h>

#include "app/SettingsStore.h"
#include "app/Startup.h"
#include "batch/NumberText.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/FormatOptions.h"
#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/ConvertRequest.h"

namespace quadrel::cli {
namespace {

// The prefix of every message this command writes to err.
constexpr const char* kName = "quadrel-cli settings: ";

// Ties a command-line key to the dialog control it sets.
struct OptionKey {
  const char* name;
  TOptionControl control;
};

// This order is the order of printing and of the read-back check. Each name must stay under 14
// characters so the padding in PrintOptions stays positive.
constexpr OptionKey kKeys[] = {
    {"VideoSize", TOptionControl::FrameSize},     {"VideoEncoder", TOptionControl::VideoEncoder},
    {"VideoBitRate", TOptionControl::VideoBitRate}, {"FrameRate", TOptionControl::FrameRate},
    {"Zoom", TOptionControl::Zoom},               {"SampleRate", TOptionControl::SampleRate},
    {"AudioEncoder", TOptionControl::AudioEncoder}, {"Channel", TOptionControl::Channel},
    {"AudioBitRate", TOptionControl::AudioBitRate}, {"Volume", TOptionControl::Volume},
};

// Matching ignores case, so videosize finds VideoSize; an unknown name gives nullopt.
std::optional<OptionKey> FindKey(const std::string& name) {
  for (const OptionKey& k : kKeys)
    if (strcasecmp(k.name, name.c_str()) == 0) return k;
  return std::nullopt;
}

// The zoom's stored words name its choices too.
std::string ZoomChoice(const std::string& value) {
  if (strcasecmp(value.c_str(), "full") == 0) return "Full screen";
  if (strcasecmp(value.c_str(), "lbox") == 0) return "Letterbox";
  if (strcasecmp(value.c_str(), "pan") == 0) return "Pan and Scan";
  // Any other value passes unchanged, so the choice names themselves still match.
  return value;
}

// Joins the items with ", "; an empty list gives an empty string.
std::string Choices(const TOptionControlState& control) {
  std::string text;
  for (const std::string& item : control.items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

void PrintOptions(const TFormatOptions& options, int code, std::ostream& out) {
  const auto entry = FindEntryByCode(code);
  // A code missing from the catalogue prints with empty text.
  out << code << "  " << (entry ? entry->text : std::string()) << '\n';
  for (const OptionKey& k : kKeys) {
    const TOptionControlState& control = options.Control(k.control);
    out << "  " << k.name << std::string(14 - std::string(k.name).size(), ' ');
    if (!control.enabled) {
      out << "(does not apply)\n";
      continue;
    }
    const std::string shown = control.text.empty() ? "-" : control.text;
    // The value column is 18 wide: "1280x720" (8 characters) is followed by 10 spaces, and a value
    // of 18 or more characters by one space.
    out << shown << std::string(shown.size() < 18 ? 18 - shown.size() : 1, ' ');
    out << "choices: " << Choices(control);
    if (TFormatOptions::AcceptsTyping(k.control)) out << (k.control == TOptionControl::FrameSize ? ", or WIDTHxHEIGHT" : ", or a number");
    out << '\n';
  }
}

// Sets one value as the dialog would take it: a choice of the list, or typed
// text through the key filter and the check made when the control is left.
std::string SetValue(TFormatOptions& options, const OptionKey& key, const std::string& value) {
  // Returns an empty string when the value was taken, otherwise the message for err.
  const TOptionControlState& control = options.Control(key.control);
  if (!control.enabled) return std::string(key.name) + " does not apply to this format";
  const std::string wanted = key.control == TOptionControl::Zoom ? ZoomChoice(value) : value;
  // A list choice, compared without regard to case, wins over typing and is selected by its index.
  for (std::size_t i = 0; i < control.items.size(); ++i) {
    if (strcasecmp(control.items[i].c_str(), wanted.c_str()) == 0) {
      options.Select(key.control, static_cast<int>(i));
      return {};
    }
  }
  const std::string refused = "'" + value + "' is not taken for " + key.name + " (choices: " + Choices(control) + ")";
  // Typing is tried only for controls that accept it, and only for a non-empty value.
  if (!TFormatOptions::AcceptsTyping(key.control) || value.empty()) return refused;
  // The field is cleared first, so every character goes through the key filter as if typed into an
  // empty field. A refused key leaves partial text behind, which the caller never stores.
  options.SetText(key.control, "");
  for (const char c : value) {
    if (!options.TypeKey(key.control, c)) return refused;
  }
  return options.LeaveCheck(key.control) ? std::string() : refused;
}

}  // namespace

int RunSettingsCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kName << "name a format code\nusage: quadrel-cli settings FORMAT [KEY=VALUE ...]\n";
    ListFormats(err);
    return kExitUsage;
  }
  // Only a catalogue code from 0 to 100000 is taken, which also keeps the cast to int in range.
  const auto given = ParseInteger(args.front());
  if (!given || *given < 0 || *given > 100000 || !FindEntryByCode(static_cast<int>(*given))) {
    err << kName << "unknown format code " << args.front() << '\n';
    ListFormats(err);
    return kExitUsage;
  }
  const int code = static_cast<int>(*given);
  // Gives the paths of the settings file and the format file.
  const TGlobalObject global = StartApplicationCore();
  SettingsStore settings(global.SettingsFile());
  const FormatProfileStore profiles(global.FormatFile());
  TFormatOptions options(settings, profiles);
  // The options are loaded first, so keys that are not given keep their stored values.
  options.Load(code);
  // Pairs are applied in order, so a key given twice takes its last value; the first bad pair ends
  // the command before anything is stored.
  for (auto it = args.begin() + 1; it != args.end(); ++it) {
    const auto equals = it->find('=');
    // The argument is split at the first '=', so a value may itself contain '='; an argument
    // without '=' is refused.
    const auto key = equals == std::string::npos ? std::nullopt : FindKey(it->substr(0, equals));
    if (!key) {
      err << kName << "'" << *it << "' is not KEY=VALUE with one of the keys VideoSize, VideoEncoder, VideoBitRate, "
          << "FrameRate, Zoom, SampleRate, AudioEncoder, Channel, AudioBitRate, Volume\n";
      return kExitUsage;
    }
    if (const std::string problem = SetValue(options, *key, it->substr(equals + 1)); !problem.empty()) {
      err << kName << problem << "; nothing was stored\n";
      return kExitUsage;
    }
  }
  // With only the format code, the options are printed and nothing is stored.
  if (args.size() > 1) {
    try {
      options.Store(code);
    } catch (const std::exception& e) {
      err << kName << e.what() << '\n';
      return kExitFailed;
    }
    // Read back: a settings file that could not be written keeps its old values.
    TFormatOptions stored(settings, profiles);
    stored.Load(code);
    for (const OptionKey& k : kKeys) {
      // Each control's text must come back as it was set; a single difference is reported as a
      // failed write.
      if (stored.Control(k.control).text == options.Control(k.control).text) continue;
      err << kName << "the settings file " << global.SettingsFile() << " could not be written\n";
      return kExitFailed;
    }
  }
  PrintOptions(options, code, out);
  return kExitOk;
}

}  // namespace quadrel::cli
