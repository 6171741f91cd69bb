#pragma once
// TGlobalObject: the application-wide record of product strings and of the paths
// of the two configuration files.
#include <string>

#include "platform/FileVersion.h"

namespace quadrel {

inline constexpr const char* kProductTitle = "Varnel Quadrel Converter";
inline constexpr const char* kHelpAddress = "https://www.varnel-quadrel.example/converter/help.html";
inline constexpr const char* kWebSiteAddress = "https://www.varnel-quadrel.example/";
inline constexpr const char* kSupportAddress = "https://www.varnel-quadrel.example/support.html";
inline constexpr const char* kSettingsFileName = "varnelquadrelconverter.ini";
inline constexpr const char* kFormatFileName = "varnelquadrelformat.ini";

class TGlobalObject {
 public:
  const std::string& SettingsFile() const { return settingsFile_; }
  const std::string& FormatFile() const { return formatFile_; }
  const std::string& ProductTitle() const { return productTitle_; }
  const std::string& VersionText() const { return versionText_; }
  const std::string& HelpAddress() const { return helpAddress_; }
  const std::string& WebSiteAddress() const { return webSiteAddress_; }

  // Every setter ignores an empty value; the two path setters also ignore a
  // value of three characters or fewer.
  void SetSettingsFile(const std::string& path);
  void SetFormatFile(const std::string& path);
  void SetProductTitle(const std::string& text);
  void SetVersionText(const std::string& text);
  void SetHelpAddress(const std::string& text);
  void SetWebSiteAddress(const std::string& text);

  // The main window's caption: ProductTitle followed directly by VersionText.
  std::string Caption() const { return productTitle_ + versionText_; }

 private:
  std::string settingsFile_;
  std::string formatFile_;
  std::string productTitle_;
  std::string versionText_;
  std::string helpAddress_;
  std::string webSiteAddress_;
};

// " 3.600 " for 3.6.0.0: a blank, the major number, ".", the minor, release and
// build numbers run together, a blank.
std::string BuildVersionText(const platform::FileVersion& version);

}  // namespace quadrel
