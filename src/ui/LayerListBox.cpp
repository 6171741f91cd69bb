/*
 * Shows the layer list as an owner-drawn QListWidget with an in-place QLineEdit. Each item stores
 * under kImageRole whether it is an image, and EntryDelegate reads that flag to choose the icon
 * while drawing fixed-height rows. Double-clicking a text entry calls EditEntry, which lays the
 * line edit over that row. Each keystroke then writes the item's text and emits EntryTextEdited.
 * editingFinished hides the editor and resets editedRow_ to -1.
 */
#include "ui/LayerListBox.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace quadrel {
namespace {

constexpr int kEntryHeight = 24;
// Kept above Qt::UserRole so the flag does not collide with the display text.
constexpr int kImageRole = Qt::UserRole + 1;

// The two 16-pixel entry icons: a letter for text, a framed landscape for an image.
void DrawEntryIcon(QPainter* p, const QRect& r, bool image) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // Image icon: a light rectangle with a green triangle drawn over it.
  if (image) {
    p->setPen(QColor(60, 60, 60));
    p->setBrush(QColor(170, 210, 245));
    p->drawRect(r.adjusted(0, 2, -1, -3));
    p->setBrush(QColor(70, 150, 70));
    p->setPen(Qt::NoPen);
    p->drawPolygon(QPolygon({QPoint(r.left() + 1, r.bottom() - 3), QPoint(r.left() + 6, r.top() + 7),
                             QPoint(r.left() + 10, r.bottom() - 3)}));
  } else {
    QFont f = p->font();
    f.setBold(true);
    f.setPixelSize(14);
    p->setFont(f);
    p->setPen(QColor(40, 60, 140));
    // Text icon: a bold 14-pixel letter centred in the 16-pixel square.
    p->drawText(r, Qt::AlignCenter, "T");
  }
  p->restore();
}

class EntryDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every entry is kEntryHeight high, which matches setUniformItemSizes in the list.
    return {option.rect.width(), kEntryHeight};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    // Selection alone also counts, so the selected entry stays highlighted after focus leaves the
    // list.
    const bool focused = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    if (focused) {
      // The blue fill is inset 2 pixels, and its frame is drawn one pixel outside it on the top
      // and left.
      const QRect inner = r.adjusted(2, 2, -2, -2);
      p->fillRect(r, QColor(246, 247, 248));
      p->fillRect(inner, QColor(185, 204, 236));
      p->setPen(QColor(122, 160, 218));
      p->drawRect(inner.adjusted(-1, -1, 0, 0));
    } else {
      p->fillRect(r, QColor(246, 247, 248));
    }
    const QRect moved = r.adjusted(3, 0, 0, 0);
    // The icon square is centred vertically; for a 24-pixel row, it starts at top+4.
    DrawEntryIcon(p, QRect(moved.left() + 1, moved.top() + (r.height() - 16) / 2, 16, 16),
                  index.data(kImageRole).toBool());
    // Text starts 19 pixels past the 3-pixel indent, right after the icon, and runs to the row's
    // right edge.
    const QRect textRect(moved.left() + 19, r.top(), r.right() - moved.left() - 19, r.height());
    p->setPen(Qt::black);
    const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
  }
};

}  // namespace

LayerListBox::LayerListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new EntryDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The editor is a child of the viewport, so its geometry uses the same coordinates as
  // visualItemRect.
  editor_ = new QLineEdit(viewport());
  QFont f = editor_->font();
  f.setPointSize(11);
  editor_->setFont(f);
  editor_->hide();
  connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Edits are ignored once editedRow_ is -1 or no longer names an existing item.
    if (editedRow_ >= 0 && editedRow_ < count()) {
      item(editedRow_)->setText(text);
      emit EntryTextEdited(editedRow_, text);
    }
  });
  // editingFinished fires on Enter or on focus loss, and both end the edit.
  connect(editor_, &QLineEdit::editingFinished, this, &LayerListBox::HideEditor);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* entry) {
    const int r = row(entry);
    // Image entries have no editable text, so a double-click on one does nothing.
    if (!IsImageEntry(r)) EditEntry(r);
  });
}

void LayerListBox::AppendEntry(const QString& text, bool image) {
  auto* entry = new QListWidgetItem(text, this);
  entry->setData(kImageRole, image);
}

bool LayerListBox::IsImageEntry(int row) const {
  const QListWidgetItem* entry = item(row);
  return entry != nullptr && entry->data(kImageRole).toBool();
}

void LayerListBox::EditEntry(int row) {
  if (row < 0 || row >= count()) return;
  editedRow_ = row;
  const QRect r = visualItemRect(item(row));
  // The editor sits at x 21 beside the icon, 2 pixels below the row top and 20 pixels high, inside
  // the 24-pixel row.
  editor_->setGeometry(21, r.top() + 2, width() - 25, 20);
  editor_->setText(item(row)->text());
  editor_->show();
  editor_->setFocus();
}

void LayerListBox::HideEditor() {
  editor_->hide();
  editedRow_ = -1;
}

}  // namespace quadrel
