#pragma once
// Opening a folder, a document or a web address with the desktop's default handler.
#include <QUrl>
#include <string>

namespace quadrel::platform {

// A text with a scheme of two or more letters ("https://...", "mailto:...") is
// an address; any other text is a local path (blanks, "#" and "?" included).
QUrl AddressUrl(const std::string& address);

// Returns false when the desktop refused or the text is empty.
bool OpenAddress(const std::string& address);

}  // namespace quadrel::platform
