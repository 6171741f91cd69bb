/*
 * Creates an auto-raised tool button with one of the style's standard icons at a fixed geometry,
 * as a child of parent.
 */
#include "ui/FlatButton.h"

#include <QToolButton>

namespace quadrel {

QToolButton* FlatButton(QWidget* parent, QStyle::StandardPixmap icon, const QRect& geometry, const QString& hint) {
  auto* button = new QToolButton(parent);
  if (!hint.isEmpty()) button->setToolTip(hint);
  // The icon comes from parent's style, so parent must not be null.
  button->setIcon(parent->style()->standardIcon(icon));
  button->setAutoRaise(true);
  button->setGeometry(geometry);
  return button;
}

}  // namespace quadrel
