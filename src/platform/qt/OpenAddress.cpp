/*
 * Turns text into a URL and hands it to the desktop. The text is treated as an address only when
 * it has a scheme and parses strictly; otherwise it is a local file.
 */
#include "platform/qt/OpenAddress.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QString>

namespace quadrel::platform {

QUrl AddressUrl(const std::string& address) {
  const QString text = QString::fromStdString(address);
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
  // The scheme pattern needs at least two characters, so a drive path like "c:" stays local.
  if (!address.empty() && address.front() != '/' && scheme.match(text).hasMatch()) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid()) return url;
  }
  return QUrl::fromLocalFile(text);
}

bool OpenAddress(const std::string& address) {
  if (address.empty()) return false;
  return QDesktopServices::openUrl(AddressUrl(address));
}

}  // namespace quadrel::platform
