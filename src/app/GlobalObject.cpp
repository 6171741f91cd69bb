/*
 * Implements TGlobalObject's setters through two guards that leave a field unchanged when the new
 * value is rejected, and formats an executable's version for the caption.
 */
#include "app/GlobalObject.h"

namespace quadrel {
namespace {

// An empty value keeps the previous text, so a missing string never blanks a title or an address.
void SetText(std::string& field, const std::string& value) {
  if (!value.empty()) field = value;
}

// A path of three characters or fewer, such as "/" or "ab", is ignored; "/a/b" with four
// characters is taken.
void SetPath(std::string& field, const std::string& value) {
  if (value.size() > 3) field = value;
}

}  // namespace

void TGlobalObject::SetSettingsFile(const std::string& path) { SetPath(settingsFile_, path); }
void TGlobalObject::SetFormatFile(const std::string& path) { SetPath(formatFile_, path); }
void TGlobalObject::SetProductTitle(const std::string& text) { SetText(productTitle_, text); }
void TGlobalObject::SetVersionText(const std::string& text) { SetText(versionText_, text); }
void TGlobalObject::SetHelpAddress(const std::string& text) { SetText(helpAddress_, text); }
void TGlobalObject::SetWebSiteAddress(const std::string& text) { SetText(webSiteAddress_, text); }

std::string BuildVersionText(const platform::FileVersion& v) {
  return " " + std::to_string(v.major) + "." + std::to_string(v.minor) + std::to_string(v.release) +
         std::to_string(v.build) + " ";
}

}  // namespace quadrel
