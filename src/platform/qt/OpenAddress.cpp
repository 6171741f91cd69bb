#include "platform/qt/OpenAddress.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace quadrel::platform {

bool OpenAddress(const std::string& address) {
  if (address.empty()) return false;
  const QString text = QString::fromStdString(address);
  const QUrl url = address.front() == '/' ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(text));
  return QDesktopServices::openUrl(url);
}

}  // namespace quadrel::platform
