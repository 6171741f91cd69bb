/*
 * Keeps the state of the ten option controls and moves it between the format file, the settings
 * file and the dialog. FillLists builds each control's items from the format profile's lists.
 * Load, Reload and Default then pick positions or typed text, and ApplyEnableRules finally sets
 * the enabled and greyed flags of whole video and audio groups, so the lists must be filled before
 * it runs. Each control finds its label and keys in the kKeys table by the enum's value. Store
 * writes back through a SectionWriter that flushes what it collected even when a later conversion
 * throws.
 */
#include "catalogue/FormatOptions.h"

#include "catalogue/NumberRule.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "app/Messages.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/OptionVocabulary.h"

namespace quadrel {

using namespace format_key;

namespace {

struct ControlKeys {
  const char* label;
  const char* listKey;      // format file; nullptr for the fixed zoom list
  const char* positionKey;  // both files; nullptr for zoom
  const char* valueKey;     // settings file
  const char* shownDefault;  // shown for a typed value that was never stored
};

// Indexed by TOptionControl, so the rows must stay in the enum's order; Zoom has no list or
// position key because its items are the fixed kZoomItems.
constexpr ControlKeys kKeys[kOptionControlCount] = {
    {"Frame Size:", kVideoSize, kIVideoSize, kParaVideoSize, "320x240"},
    {"Encoder:", kVideoEncoder, kIVideoEncoder, kParaVideoEncoder, ""},
    {"BitRate (Kbps):", kVideoBitRate, kIVideoBitRate, kParaVideoBitRate, "800"},
    {"FrameRate (Fps):", kFrameRate, kIFrameRate, kParaFrameRate, "25"},
    {"Zoom:", nullptr, nullptr, kParaZoom, "full"},
    {"SampleRate (Hz):", kSampleRate, kISampleRate, kParaSampleRate, "44100"},
    {"Encoder:", kAudioEncoder, kIAudioEncoder, kParaAudioEncoder, ""},
    {"Channel:", kChannel, kIChannel, kParaChannel, ""},
    {"BitRate (Kbps):", kAudioBitRate, kIAudioBitRate, kParaAudioBitRate, "96"},
    {"Volume:", kVolume, kIVolume, kParaVolume, ""},
};

const ControlKeys& KeysOf(TOptionControl c) { return kKeys[static_cast<std::size_t>(c)]; }

const std::vector<std::string> kZoomItems = {"Full screen", "Letterbox", "Pan and Scan"};
// The stored values of the zoom items, index for index: item 1, "Letterbox", is stored as "lbox".
const char* const kZoomValues[] = {"full", "lbox", "pan"};

// Controls switched on or off together according to the video encoder's list by ApplyEnableRules;
// kAudioGroup does the same for the audio encoder.
constexpr TOptionControl kVideoGroup[] = {TOptionControl::FrameSize, TOptionControl::VideoEncoder,
                                          TOptionControl::VideoBitRate, TOptionControl::FrameRate,
                                          TOptionControl::Zoom};
constexpr TOptionControl kAudioGroup[] = {TOptionControl::SampleRate, TOptionControl::AudioEncoder,
                                          TOptionControl::Channel, TOptionControl::AudioBitRate,
                                          TOptionControl::Volume};
// The order in which Store writes the position keys.
constexpr TOptionControl kPositionOrder[] = {
    TOptionControl::FrameSize,  TOptionControl::VideoBitRate, TOptionControl::FrameRate,
    TOptionControl::VideoEncoder, TOptionControl::SampleRate, TOptionControl::AudioBitRate,
    TOptionControl::Channel,    TOptionControl::Volume,       TOptionControl::AudioEncoder};

// The number rule the option builder reads the values with.
bool IsInteger(const std::string& text) {
  const auto value = ParseInteger(text);
  // ParseInteger accepts 64-bit values, so this range check also refuses text such as
  // "3000000000", which fits 64 bits but not 32.
  return value && *value >= INT32_MIN && *value <= INT32_MAX;
}

bool IsNumber(const std::string& text) { return ParseDecimal(text).has_value(); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int ParseTuning(const std::string& text) {
  int value = 0;
  // Throws for any text TIniFile::ParseInteger refuses; Store lets the exception escape after the
  // keys queued so far are written.
  if (!TIniFile::ParseInteger(text, value)) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  return value;
}

// Collects the keys of one Store in order and writes what was collected even
// when a later value throws.
class SectionWriter {
 public:
  SectionWriter(TIniFile& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
  // Flushing in the destructor means a throw inside Store still saves the keys set before it, in
  // one WriteValues call.
  ~SectionWriter() { Flush(); }
  // Only queues; nothing reaches the file before Flush or destruction, and the keys keep the order
  // of the calls.
  void Set(const char* key, const std::string& value) { values_.emplace_back(key, value); }
  void Flush() {
    if (!values_.empty()) ini_.WriteValues(section_, values_);
    values_.clear();
  }

 private:
  TIniFile& ini_;
  std::string section_;
  std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace

TFormatOptions::TFormatOptions(SettingsStore& settings, const FormatProfileStore& profiles)
    : settings_(settings), profiles_(profiles) {
  // Zoom's items are set once here; FillLists skips Zoom because it has no list key, so they
  // survive every reload.
  At(TOptionControl::Zoom).items = kZoomItems;
}

const char* TFormatOptions::Label(TOptionControl c) { return KeysOf(c).label; }

bool TFormatOptions::AcceptsTyping(TOptionControl c) {
  return c == TOptionControl::FrameSize || c == TOptionControl::VideoBitRate || c == TOptionControl::SampleRate ||
         c == TOptionControl::AudioBitRate;
}

void TFormatOptions::FillLists(int code) {
  for (int i = 0; i < kOptionControlCount; ++i) {
    const auto c = static_cast<TOptionControl>(i);
    const ControlKeys& keys = KeysOf(c);
    if (!keys.listKey) continue;
    TOptionControlState& control = At(c);
    // Resetting drops the previous entry's items, selection and text, so a list that no longer
    // applies leaves an empty, disabled control.
    control = TOptionControlState{};
    const std::string list = profiles_.List(code, keys.listKey);
    // A "null" list disables the control; an empty list disables it only for the keys of
    // EmptyListMeansNull, otherwise the control stays enabled with no items.
    if (ListApplies(list, EmptyListMeansNull(keys.listKey))) {
      control.items = SplitList(list);
      control.enabled = true;
    } else {
      control.enabled = false;
    }
  }
}

void TFormatOptions::SelectPosition(TOptionControl c, int position) {
  TOptionControlState& control = At(c);
  // Any position outside the items, including -1 or a stored position past the end of a shorter
  // list, clears the selection and the text instead of indexing out of range.
  if (position >= 0 && position < static_cast<int>(control.items.size())) {
    control.itemIndex = position;
    control.text = control.items[static_cast<std::size_t>(position)];
  } else {
    control.itemIndex = -1;
    control.text.clear();
  }
}

void TFormatOptions::SelectZoom(const std::string& zoom) {
  // A value that matches none of the three leaves the zoom control as it was.
  for (int i = 0; i < 3; ++i) {
    if (zoom == kZoomValues[i]) SelectPosition(TOptionControl::Zoom, i);
  }
}

void TFormatOptions::ApplyEnableRules() {
  const auto applyGroup = [this](const auto& group, TOptionControl encoder) {
    // Overrides the enabled flag FillLists set for every control in the group: a group is usable
    // only when its encoder list has items.
    const bool on = !Control(encoder).items.empty();
    for (TOptionControl c : group) {
      At(c).enabled = on;
      At(c).greyed = !on;
    }
  };
  applyGroup(kVideoGroup, TOptionControl::VideoEncoder);
  applyGroup(kAudioGroup, TOptionControl::AudioEncoder);
  // Audio bit rate is greyed on its own when its list is empty, even when audio encoders are
  // present.
  if (Control(TOptionControl::AudioBitRate).items.empty()) {
    At(TOptionControl::AudioBitRate).enabled = false;
    At(TOptionControl::AudioBitRate).greyed = true;
  }
}

void TFormatOptions::Load(int code) {
  const std::string section = FormatSection(code);
  const TIniFile& ini = settings_.Ini();
  FillLists(code);
  // A negative stored position means the value was typed, so for these five the text comes from
  // the value key instead, falling back to shownDefault.
  for (TOptionControl c : {TOptionControl::FrameSize, TOptionControl::VideoBitRate, TOptionControl::FrameRate,
                           TOptionControl::SampleRate, TOptionControl::AudioBitRate}) {
    const ControlKeys& keys = KeysOf(c);
    // A missing position reads as 0, so a section never stored selects each list's first item.
    const int position = ini.ReadInteger(section, keys.positionKey, 0);
    if (position >= 0) {
      SelectPosition(c, position);
      continue;
    }
    const std::string value = ini.ReadString(section, keys.valueKey, keys.shownDefault);
    // Example: position -1 and "1200" under the video bit rate value key make the text "1200" with
    // no item selected.
    if (AcceptsTyping(c)) {
      At(c).itemIndex = -1;
      At(c).text = value;
    } else {
      const auto& items = Control(c).items;
      const auto found = std::find(items.begin(), items.end(), value);
      // FrameRate cannot hold typed text, so the stored value is matched to an item exactly; no
      // match leaves it unselected.
      SelectPosition(c, found == items.end() ? -1 : static_cast<int>(found - items.begin()));
    }
  }
  for (TOptionControl c : {TOptionControl::VideoEncoder, TOptionControl::Channel, TOptionControl::Volume,
                           TOptionControl::AudioEncoder}) {
    // These four have positions only; a -1 stored here clears their selection.
    SelectPosition(c, ini.ReadInteger(section, KeysOf(c).positionKey, 0));
  }
  SelectZoom(ini.ReadString(section, kParaZoom, "full"));
  ApplyEnableRules();
}

// Unlike Load, every control with a position key is set from its position alone, so a stored -1
// leaves a typed control empty rather than restoring its typed value.
void TFormatOptions::Reload(int code) {
  const std::string section = FormatSection(code);
  const TIniFile& ini = settings_.Ini();
  FillLists(code);
  for (int i = 0; i < kOptionControlCount; ++i) {
    const auto c = static_cast<TOptionControl>(i);
    if (KeysOf(c).positionKey) SelectPosition(c, ini.ReadInteger(section, KeysOf(c).positionKey, 0));
  }
  SelectZoom(ini.ReadString(section, kParaZoom, "full"));
  ApplyEnableRules();
}

void TFormatOptions::Default(int code) {
  for (int i = 0; i < kOptionControlCount; ++i) {
    const auto c = static_cast<TOptionControl>(i);
    // Only positions change; items and enable states stay as the last FillLists and
    // ApplyEnableRules left them.
    if (KeysOf(c).positionKey) SelectPosition(c, profiles_.DefaultPosition(code, KeysOf(c).positionKey));
  }
  // Zoom's default is its first item, "Full screen".
  SelectPosition(TOptionControl::Zoom, 0);
}

void TFormatOptions::Store(int code) {
  // Every key is queued and written when out goes out of scope, also when ParseTuning throws part
  // way.
  SectionWriter out(settings_.Ini(), FormatSection(code));
  // itemIndex is written as it is, so a typed control stores -1, which Load later reads as "take
  // the value key".
  for (TOptionControl c : kPositionOrder) out.Set(KeysOf(c).positionKey, std::to_string(Control(c).itemIndex));
  out.Set(kParaVideoSize, Control(TOptionControl::FrameSize).text);
  out.Set(kParaVideoBitRate, Control(TOptionControl::VideoBitRate).text);
  out.Set(kParaFrameRate, Control(TOptionControl::FrameRate).text);
  const int zoom = Control(TOptionControl::Zoom).itemIndex;
  // An unselected zoom writes no zoom key.
  if (zoom >= 0 && zoom < 3) out.Set(kParaZoom, kZoomValues[zoom]);

  const std::string videoEncoder = Control(TOptionControl::VideoEncoder).text;
  // Only an encoder text that VideoEncoderValue converts is stored; otherwise neither the encoder
  // nor any H.264 tuning key is written.
  if (auto value = VideoEncoderValue(videoEncoder)) {
    out.Set(kParaVideoEncoder, *value);
    // The test is on the shown text and ignores case, so "H264" matches too.
    if (Lower(videoEncoder) == "h264") {
      // The H.264 tuning values travel with the choice; no conversion step reads them.
      const std::string bitExact = profiles_.Value(code, kParaBitExact);
      // bitExact is copied in its own case, and only when it reads "true" in any case.
      if (Lower(bitExact) == "true") out.Set(kParaBitExact, bitExact);
      for (const char* key : {kParaMaxBitrate, kParaBufferSize, kParaLevel, kParaQscale, kParaGop}) {
        const std::string text = profiles_.Value(code, key);
        // An empty value is skipped, a non-integer throws, and zero or a negative number is
        // skipped; the coder below also allows zero.
        if (!text.empty() && ParseTuning(text) > 0) out.Set(key, text);
      }
      const std::string coder = profiles_.Value(code, kParaCoder);
      if (!coder.empty() && ParseTuning(coder) >= 0) out.Set(kParaCoder, coder);
    }
  }

  out.Set(kParaSampleRate, Control(TOptionControl::SampleRate).text);
  out.Set(kParaAudioBitRate, Control(TOptionControl::AudioBitRate).text);
  // A channel text the conversion rejects writes no channel key.
  if (auto value = ChannelValue(Control(TOptionControl::Channel).text)) out.Set(kParaChannel, *value);
  // A volume control without an item (a format without volume choices) writes nothing.
  if (const std::string& volume = Control(TOptionControl::Volume).text; !volume.empty()) {
    if (auto value = VolumeValue(volume)) out.Set(kParaVolume, *value);
  }
  if (auto value = AudioEncoderValue(Control(TOptionControl::AudioEncoder).text)) {
    out.Set(kParaAudioEncoder, *value);
    // libgsm forces 8000 Hz mono by queuing sample rate and channel again after the values set
    // above.
    if (*value == "libgsm") {
      out.Set(kParaSampleRate, "8000");
      out.Set(kParaChannel, "1");
    }
  }
}

void TFormatOptions::Select(TOptionControl c, int index) { SelectPosition(c, index); }

// Any edit drops the selection, so Store records the control as typed (-1).
void TFormatOptions::SetText(TOptionControl c, const std::string& text) {
  TOptionControlState& control = At(c);
  control.text = text;
  control.itemIndex = -1;
}

TKeyVerdict TFormatOptions::FilterKey(TOptionControl c, const std::string& text, char key) {
  const bool digit = key >= '0' && key <= '9';
  if (c == TOptionControl::FrameSize) {
    // Frame size takes backspace, digits and a single 'x': after "320x", a further 'x' beeps.
    if (text.empty() || key == '\b' || digit) return TKeyVerdict::Accept;
    if (key == 'x' && text.find('x') == std::string::npos) return TKeyVerdict::Accept;
    return TKeyVerdict::Beep;
  }
  // The other typed controls take only backspace and digits, and any other key gets the numerical
  // message; controls without typing just beep.
  if (AcceptsTyping(c)) return key == '\b' || digit ? TKeyVerdict::Accept : TKeyVerdict::NumericalMessage;
  return TKeyVerdict::Beep;
}

bool TFormatOptions::TypeKey(TOptionControl c, char key) {
  const TKeyVerdict verdict = FilterKey(c, Control(c).text, key);
  // The message is shown before the beep; Beep and NumericalMessage both return false without
  // changing the text.
  if (verdict == TKeyVerdict::NumericalMessage) ShowMessage("Please enter numerical.");
  if (verdict != TKeyVerdict::Accept) {
    Beep();
    return false;
  }
  std::string text = Control(c).text;
  if (key == '\b') {
    // Backspace on an empty text is accepted but changes nothing.
    if (!text.empty()) text.pop_back();
  } else {
    text += key;
  }
  SetText(c, text);
  return true;
}

void TFormatOptions::RefuseTyped(TOptionControl c, const std::string& message) {
  ShowMessage(message);
  // With two or more items the refused text is replaced by item 1; with fewer items the typed text
  // stays.
  if (Control(c).items.size() > 1) SelectPosition(c, 1);
}

bool TFormatOptions::LeaveCheck(TOptionControl c) {
  const std::string text = Control(c).text;
  switch (c) {
    case TOptionControl::FrameSize: {
      // Any text containing "as source", in any case, passes unchecked.
      if (Lower(text).find("as source") != std::string::npos) return true;
      // The last 'x' splits width from height, so "320x240" gives 320 and 240.
      const auto x = text.rfind('x');
      int width = 0;
      int height = 0;
      // A negative size is as invalid as a missing number.
      if (x == std::string::npos || !TIniFile::ParseInteger(text.substr(0, x), width) ||
          !TIniFile::ParseInteger(text.substr(x + 1), height) || width < 0 || height < 0) {
        RefuseTyped(c, "Frame Size is not a valid value!");
        return false;
      }
      if (width % 2 == 0 && height % 2 == 0 && width != 0 && height != 0) return true;
      // Rounds down to even and turns 0 or 1 into 2: "321x241" becomes "320x240" and "1x0" becomes
      // "2x2".
      const auto even = [](int v) { return v / 2 * 2 == 0 ? 2 : v / 2 * 2; };
      const std::string corrected = std::to_string(even(width)) + "x" + std::to_string(even(height));
      UserMessages().Show(MessageKind::Plain, "Frame Size must be a multiple of 2.\nThe correct value:" + corrected,
                          "Input Error!");
      // The corrected size replaces the text and the check still passes.
      SetText(c, corrected);
      return true;
    }
    case TOptionControl::VideoBitRate:
      if (IsInteger(text) || text == kAsSource) return true;
      RefuseTyped(c, "Video BitRate is not a valid value!");
      return false;
    case TOptionControl::SampleRate:
      if (IsInteger(text) || text == kAsSource) return true;
      RefuseTyped(c, "Audio SampleRate is not a valid value!");
      return false;
    case TOptionControl::AudioBitRate:
      // Audio bit rate also accepts a decimal such as "96.5"; video bit rate and sample rate need
      // an integer within 32 bits.
      if (IsNumber(text) || text == kAsSource) return true;
      RefuseTyped(c, "Audio BitRate is not a valid value!");
      return false;
    default:
      // Controls without typing have nothing to check.
      return true;
  }
}

}  // namespace quadrel
