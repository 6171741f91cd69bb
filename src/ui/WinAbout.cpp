/*
 * Builds the about dialog from fixed-position child labels and a button. The product line and the
 * link are filled in only in showEvent, which reads them from the global object each time the
 * window is shown. An activated link is passed to the platform's address opener.
 */
#include "ui/WinAbout.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/GlobalObject.h"
#include "platform/qt/OpenAddress.h"

namespace quadrel {
namespace {

// The 33x33 icon is drawn at run time: a rounded square holding a white play triangle.
QPixmap AboutIcon() {
  QPixmap icon(33, 33);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(58, 110, 165));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 31, 31, 6, 6);
  p.setBrush(Qt::white);
  const QPointF play[] = {{12, 9}, {12, 24}, {25, 16.5}};
  p.drawPolygon(play, 3);
  return icon;
}

}  // namespace

WinAbout::WinAbout(const TGlobalObject& global, QWidget* parent) : QDialog(parent), global_(global) {
  setWindowTitle("About");
  setModal(true);
  // The labels are parented to the dialog, so Qt deletes them together with it.
  auto* icon = new QLabel(this);
  icon->setPixmap(AboutIcon());
  icon->setGeometry(10, 10, 33, 33);
  product_ = new QLabel(this);
  product_->setGeometry(52, 10, 300 - 30, 20);
  product_->setStyleSheet("font-weight: bold;");
  auto* legal1 = new QLabel(QString::fromUtf8("\u00A9 Varnel Software"), this);
  legal1->setGeometry(52, 36, 160, 18);
  auto* legal2 = new QLabel("All rights reserved.", this);
  legal2->setGeometry(52, 56, 160, 18);
  link_ = new QLabel(this);
  link_->setGeometry(52, 84, 260, 18);
  // Without these flags, the rich-text link would not react to the mouse or the keyboard.
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(link_, &QLabel::linkActivated, this, [](const QString& url) { platform::OpenAddress(url.toStdString()); });
  auto* ok = new QPushButton("&Ok", this);
  // The button sits 85 pixels in from the right and 34 up from the bottom of a 324x172 area.
  ok->setGeometry(324 - 85, 172 - 34, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString WinAbout::ProductLine() const { return product_->text(); }
QString WinAbout::LinkText() const { return link_->text(); }

void WinAbout::showEvent(QShowEvent* event) {
  setFixedSize(330, 177);
  const QString site = QString::fromStdString(global_.WebSiteAddress());
  // The address is HTML-escaped before it goes into the anchor, so characters such as & or < show
  // literally. The same text serves as both the target and the visible text.
  link_->setText(QString("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()));
  // Title and version are joined with no separator, so any space between them must come from the
  // strings themselves.
  product_->setText(QString::fromStdString(global_.ProductTitle() + global_.VersionText()));
  QDialog::showEvent(event);
}

}  // namespace quadrel
