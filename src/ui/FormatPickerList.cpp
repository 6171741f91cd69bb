/*
 * Shows the rows of a TFormatPicker as a flat Qt list. The model reads rows straight from the
 * picker through custom roles and must be reset with Refresh whenever the picker's rows change.
 * The delegate paints category rows with an expand glyph, a coloured icon and bold text, and entry
 * rows indented. The view turns mouse and key input into the picker's Press and DoubleClick calls:
 * a toggle resets the rows keeping the current row, a choice emits entryChosen.
 */
#include "ui/FormatPickerList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quadrel {
namespace {

// kFill and kHighlightFrame repeat the background and border set by the list's style sheet.
const QColor kHighlightFill(185, 204, 236);
const QColor kHighlightFrame(122, 160, 218);
const QColor kFill(246, 247, 248);
const QColor kEntryText(0, 0, 128);

enum Role { kIsCategory = Qt::UserRole, kCollapsed, kCode };

// One small picture per category: a film strip for video, a note for audio.
void DrawCategoryIcon(QPainter& p, const QRect& box, int category) {
  static const QColor colours[] = {QColor(52, 120, 190), QColor(200, 110, 40), QColor(60, 140, 80),
                                   QColor(150, 70, 160)};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Masking with 3 maps any category code onto the four colours; only code 3 gets the note shape.
  p.setBrush(colours[category & 3]);
  p.drawRoundedRect(box.adjusted(2, 3, -2, -3), 3, 3);
  p.setBrush(Qt::white);
  if (category == 3) {
    p.drawEllipse(QRectF(box.left() + 6, box.top() + 10, 5, 4));
    p.drawRect(QRectF(box.left() + 10, box.top() + 5, 1.5, 7));
  } else {
    for (int i = 0; i < 3; ++i) p.drawRect(box.left() + 5 + i * 4, box.top() + 6, 2, 2);
    p.drawRect(box.left() + 5, box.top() + 10, 10, 4);
  }
  p.restore();
}

}  // namespace

FormatPickerModel::FormatPickerModel(TFormatPicker& picker, QObject* parent)
    : QAbstractListModel(parent), picker_(picker) {}

int FormatPickerModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(picker_.Rows().size());
}

QVariant FormatPickerModel::data(const QModelIndex& index, int role) const {
  // Guards against an index the view still holds after the picker's rows shrank and before the
  // next reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TPickerRow& row = picker_.Rows()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(row.text);
    case kIsCategory: return row.info.IsCategory;
    case kCollapsed: return row.info.Collapsed;
    case kCode: return row.info.Code;
    default: return {};
  }
}

void FormatPickerModel::Refresh() {
  // The rows live in the picker, so nothing changes between the two calls; the reset only makes
  // attached views query every row again.
  beginResetModel();
  endResetModel();
}

void FormatPickerDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool highlighted = option.state & QStyle::State_Selected;
  p->save();
  p->fillRect(r, highlighted ? kHighlightFill : kFill);
  if (highlighted) {
    p->setPen(kHighlightFrame);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (index.data(kIsCategory).toBool()) {
    // expand glyph: a plus while collapsed, a minus while expanded
    const QRect glyph(r.left() + 5, r.top() + 5, 9, 9);
    p->setPen(QColor(90, 90, 90));
    p->setBrush(Qt::white);
    p->drawRect(glyph);
    p->drawLine(glyph.left() + 2, glyph.center().y(), glyph.right() - 2, glyph.center().y());
    if (index.data(kCollapsed).toBool()) {
      p->drawLine(glyph.center().x(), glyph.top() + 2, glyph.center().x(), glyph.bottom() - 2);
    }
    DrawCategoryIcon(*p, QRect(r.left() + 20, r.top(), 20, 20), index.data(kCode).toInt());
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(Qt::black);
    // Category text starts at 45, after the glyph (x 5 to 14) and the icon (x 20 to 40); eliding
    // to the width minus 47 leaves that offset plus a 2-pixel right margin.
    p->drawText(r.adjusted(45, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(bold).elidedText(text, Qt::ElideRight, r.width() - 47));
  } else {
    p->setPen(kEntryText);
    p->setFont(option.font);
    p->drawText(r.adjusted(25, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                option.fontMetrics.elidedText(text, Qt::ElideRight, r.width() - 27));
  }
  p->restore();
}

QSize FormatPickerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Every row has the same height, which setUniformItemSizes lets the view assume without asking
  // each row.
  return {200, kPickerRowHeight};
}

FormatPickerList::FormatPickerList(TFormatPicker& picker, QWidget* parent)
    : QListView(parent), model_(picker), delegate_(this) {
  setModel(&model_);
  setItemDelegate(&delegate_);
  setUniformItemSizes(true);
  // Mouse tracking delivers move events with no button held, so the current row follows the
  // pointer.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setStyleSheet("QListView { background: rgb(246,247,248); border: 1px solid rgb(122,160,218); }");
}

void FormatPickerList::Refresh() {
  model_.Refresh();
  // The reset drops the view's current index, so the picker's selected row is highlighted again.
  Highlight(Picker().SelectedRow());
}

void FormatPickerList::Reselect() {
  Picker().Reselect();
  Highlight(Picker().SelectedRow());
}

void FormatPickerList::Highlight(int row) {
  // Any row outside the model, including -1 for no selection, clears the highlight.
  if (row < 0 || row >= model_.rowCount()) {
    clearSelection();
    return;
  }
  const QModelIndex index = model_.index(row);
  setCurrentIndex(index);
  scrollTo(index);
}

QRect FormatPickerList::SelectedRowRect() const {
  // The cast lets this const method call Picker(); with no selected row the rect is empty.
  const int row = const_cast<FormatPickerList*>(this)->Picker().SelectedRow();
  return row < 0 ? QRect() : visualRect(model_.index(row));
}

void FormatPickerList::Handle(TFormatPicker::PressResult result) {
  if (result == TFormatPicker::PressResult::Toggled) {
    // The reset loses the current index, so its row number is saved and restored.
    const int keep = currentIndex().row();
    model_.Refresh();
    Highlight(keep);
  } else if (result == TFormatPicker::PressResult::Chosen) {
    emit entryChosen();
  }
}

void FormatPickerList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  // The x position goes to the picker relative to the row's left edge, the origin the delegate
  // draws from; the event never reaches QListView.
  Handle(Picker().Press(index.row(), event->position().toPoint().x() - visualRect(index).left()));
}

void FormatPickerList::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || !index.data(kIsCategory).toBool()) return;
  Handle(Picker().DoubleClick(index.row()));
}

void FormatPickerList::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) setCurrentIndex(index);
}

void FormatPickerList::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().row();
  // Return, Enter and Space act on the current row like a double click, on entry rows as well as
  // categories.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      row >= 0) {
    Handle(Picker().DoubleClick(row));
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape hides the list; other keys reach QListView for its navigation.
    hide();
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace quadrel
