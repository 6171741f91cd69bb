#pragma once
// Opening a folder, a document or a web address with the desktop's default handler.
#include <string>

namespace quadrel::platform {

// A text with a scheme ("https://...", "mailto:...") opens as an address; any
// other text is a local path. Returns false when the desktop refused.
bool OpenAddress(const std::string& address);

}  // namespace quadrel::platform
