#pragma once
// The flat tool buttons of the main window's toolbar and the preview pane: one of
// the style's standard icons, raised only under the mouse, at a fixed place.
#include <QRect>
#include <QString>
#include <QStyle>

class QToolButton;
class QWidget;

namespace quadrel {

// hint: the button's tool tip, when it has one.
QToolButton* FlatButton(QWidget* parent, QStyle::StandardPixmap icon, const QRect& geometry,
                        const QString& hint = QString());

}  // namespace quadrel
