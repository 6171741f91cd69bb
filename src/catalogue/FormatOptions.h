#pragma once
// The ten video and audio options of a catalogue entry as a model without
// widgets: filling the controls from the format's profile and the user's stored
// choice, the key filters and leave-checks of the four typed controls, storing a
// confirmed choice and restoring the profile's defaults. The settings dialog
// binds its drop-down lists to the controls held here.
#include <array>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "catalogue/FormatProfileStore.h"

namespace quadrel {

enum class TOptionControl {
  FrameSize,
  VideoEncoder,
  VideoBitRate,
  FrameRate,
  Zoom,
  SampleRate,
  AudioEncoder,
  Channel,
  AudioBitRate,
  Volume,
};
inline constexpr int kOptionControlCount = 10;

// One drop-down list with its text.
struct TOptionControlState {
  std::vector<std::string> items;
  int itemIndex = -1;  // the selected item; -1 when none is (or the text was typed)
  std::string text;    // what the control shows
  bool enabled = true;
  bool greyed = false;  // label and text drawn grey
};

// What the key filter does with a key.
enum class TKeyVerdict { Accept, Beep, NumericalMessage };

class TFormatOptions {
 public:
  TFormatOptions(SettingsStore& settings, const FormatProfileStore& profiles);

  const TOptionControlState& Control(TOptionControl c) const { return controls_[Index(c)]; }
  static const char* Label(TOptionControl c);
  // The four controls that accept typed text.
  static bool AcceptsTyping(TOptionControl c);

  // Fills and sets the ten controls when the dialog opens.
  void Load(int code);
  // A different entry chosen inside the dialog: typed values are not restored.
  void Reload(int code);
  // Resets the positions to the profile's defaults (stored only by Store).
  void Default(int code);
  // Writes the confirmed values into "formatInfo" + code of the settings file.
  // A volume item or H.264 tuning value that is not an integer throws
  // std::invalid_argument; the keys before it are written, the rest are not.
  void Store(int code);

  // The user picks an item of the list.
  void Select(TOptionControl c, int index);
  // The user's text replaces the control's text (a typed value).
  void SetText(TOptionControl c, const std::string& text);

  // The key filter of a typed control (backspace is '\b'): beeps and shows
  // "Please enter numerical." itself; on acceptance the key is applied to the text.
  bool TypeKey(TOptionControl c, char key);
  static TKeyVerdict FilterKey(TOptionControl c, const std::string& text, char key);

  // The check made when a typed control loses the focus; shows its messages.
  // Returns false when the text was refused.
  bool LeaveCheck(TOptionControl c);

 private:
  static std::size_t Index(TOptionControl c) { return static_cast<std::size_t>(c); }
  TOptionControlState& At(TOptionControl c) { return controls_[Index(c)]; }
  void FillLists(int code);
  void SelectPosition(TOptionControl c, int position);
  void SelectZoom(const std::string& zoom);
  void ApplyEnableRules();
  void RefuseTyped(TOptionControl c, const std::string& message);

  SettingsStore& settings_;
  const FormatProfileStore& profiles_;
  std::array<TOptionControlState, kOptionControlCount> controls_;
};

}  // namespace quadrel
