// The layer commands of the effects and watermark dialog: loading the job's
// layers, adding, deleting, reordering, selecting and restyling them.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

#include "app/Messages.h"
#include "edit/ImageLayer.h"
#include "edit/LayerFont.h"
#include "edit/LayerPicture.h"
#include "edit/TimeTexts.h"
#include "player/CustomPlayer.h"
#include "ui/ColorList.h"
#include "ui/LayerItem.h"
#include "ui/LayerListBox.h"
#include "ui/LayerView.h"
#include "ui/RangeSlider.h"
#include "ui/WinWaterMark.h"

namespace quadrel {
namespace {

// Text made only of whitespace counts as blank; blank text entries get no on-screen layer.
bool Blank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

// Rounds through RoundHalfEven and truncates the result to int.
int Rounded(double value) { return static_cast<int>(RoundHalfEven(value)); }

}  // namespace

void WinWaterMark::ConnectControls() {
  connect(btnAddText_, &QPushButton::clicked, this, &WinWaterMark::AddTextLayer);
  connect(btnAddImage_, &QPushButton::clicked, this, &WinWaterMark::AddImageLayer);
  connect(btnDelete_, &QPushButton::clicked, this, &WinWaterMark::DeleteLayer);
  connect(btnUp_, &QPushButton::clicked, this, &WinWaterMark::MoveLayerUp);
  connect(btnDown_, &QPushButton::clicked, this, &WinWaterMark::MoveLayerDown);
  // A click selects even the current row again, which reloads the controls from its entry.
  connect(lsbox_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { SelectEntry(lsbox_->row(item)); });
  // Handles keyboard moves. It skips rows that SelectEntry is loading and the row that is already
  // selected, so a selection does not run twice.
  connect(lsbox_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!loadingSelection_ && row >= 0 && row != entries_.Selected()) SelectEntry(row);
  });
  connect(lsbox_, &LayerListBox::EntryTextEdited, this, &WinWaterMark::EditedText);

  // Clicks on a layer that no entry owns are ignored. The focus moves to the list before the entry
  // loads.
  connect(view_, &LayerView::LayerClicked, this, [this](LayerItem* layer) {
    const int row = entries_.IndexOf(layer);
    if (row < 0) return;
    lsbox_->setFocus();
    SelectEntry(row);
  });
  connect(view_, &LayerView::SelectionCleared, this, [this] { view_->Select(nullptr); });
  connect(view_, &LayerView::LayerChanged, this, &WinWaterMark::LayerChangedByMouse);
  connect(view_, &LayerView::MouseMovedOverPicture, this, &WinWaterMark::UpdatePositionSliders);

  // Each slider moves one axis only; the other coordinate argument is ignored.
  connect(trcTextHoriz_, &QSlider::valueChanged, this, [this](int v) { MoveSelectedTo(v, 0, true); });
  connect(trcTextVert_, &QSlider::valueChanged, this, [this](int v) { MoveSelectedTo(0, v, false); });
  // Only the on-screen layer's opacity changes here; the entry's stored Place is left untouched.
  connect(trcTextTran_, &QSlider::valueChanged, this, [this](int v) {
    if (LayerItem* layer = view_->Selected()) layer->SetOpacity(v);
  });
  // Each thumb passes its new value along with the other thumb's current one.
  connect(trcRange_, &RangeSlider::lowerMoved, this,
          [this](int value) { SetLayerSeconds(value, trcRange_->Upper(), true); });
  connect(trcRange_, &RangeSlider::upperMoved, this,
          [this](int value) { SetLayerSeconds(trcRange_->Lower(), value, false); });

  // Text properties: each acts on the selected entry and re-renders its layer.
  auto withEntry = [this](auto change) {
    // Runs the change only when an entry is selected and SelectEntry is not loading controls, then
    // re-renders through AddText. The signal's arguments are passed on to the change.
    return [this, change](auto... args) {
      if (loadingSelection_ || entries_.Selected() < 0) return;
      change(entries_.At(entries_.Selected()), args...);
      AddText();
    };
  };
  // The style boxes do not test loadingSelection_; SelectEntry blocks their signals instead.
  for (int bit = 0; bit < 4; ++bit) {
    connect(styleBoxes_[bit], &QCheckBox::toggled, this, [this, bit](bool on) {
      if (entries_.Selected() < 0) return;
      TFontInfo& font = entries_.At(entries_.Selected()).Font;
      // Example for Italic (bit 1): style 1 becomes 3 when checked and goes back to 1 when
      // unchecked.
      font.Style = on ? (font.Style | (1u << bit)) : (font.Style & ~(1u << bit));
      AddText();
    });
  }
  connect(faceList_, &QFontComboBox::currentFontChanged, this,
          withEntry([this](TWmItemRec& e, const QFont&) { e.Font.Name = faceList_->currentFont().family().toStdString(); }));
  // After the re-render, the new layer's left edge is moved to the horizontal slider's value.
  connect(sizeList_, &QComboBox::currentIndexChanged, this, [this, withEntry](int) {
    withEntry([this](TWmItemRec& e) { e.Font.Size = sizeList_->currentText().toInt(); })();
    if (!loadingSelection_) MoveSelectedTo(trcTextHoriz_->value(), 0, true);
  });
  connect(colorText_, &QComboBox::currentIndexChanged, this,
          withEntry([this](TWmItemRec& e, int) { e.Font.Color = colorText_->Color(); }));
  connect(colorBack_, &QComboBox::currentIndexChanged, this,
          withEntry([this](TWmItemRec& e, int) { e.BackColor = colorBack_->Color(); }));
  // Both buttons signal on every switch, and only the one turned on acts. The background list is
  // enabled only while a background is chosen.
  connect(rb1_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || entries_.Selected() < 0) return;
    entries_.At(entries_.Selected()).HasBackColor = true;
    AddText();
    colorBack_->setEnabled(true);
  });
  connect(rb2_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || entries_.Selected() < 0) return;
    entries_.At(entries_.Selected()).HasBackColor = false;
    AddText();
    colorBack_->setEnabled(false);
  });
}

// Returns null for rows out of range and for entries without a layer, such as blank text or an
// unreadable image.
LayerItem* WinWaterMark::LayerOf(int row) const {
  if (row < 0 || row >= entries_.Count()) return nullptr;
  return static_cast<LayerItem*>(entries_.At(row).ViewLayer);
}

// The renderer holds copies of the entry's text, font and colours, so later changes to the entry
// need a new layer (see AddText).
LayerItem* WinWaterMark::MakeTextLayer(const TWmItemRec& entry, const QRectF& rect, int opacity) {
  return LayerItem::MakeText(
      [text = entry.Text, font = entry.Font, back = entry.BackColor, hasBack = entry.HasBackColor](QSize size) {
        return RenderTextLayer(text, font, back, hasBack, size);
      },
      rect, opacity);
}

// The entry's pointer is stored even when null. The view is then restacked in entry order, so list
// order is stacking order.
void WinWaterMark::AttachLayer(int row, LayerItem* layer) {
  entries_.At(row).ViewLayer = layer;
  if (layer == nullptr) return;
  view_->AddLayer(layer);
  std::vector<LayerItem*> order;
  for (int i = 0; i < entries_.Count(); ++i) order.push_back(LayerOf(i));
  view_->Restack(order);
}

void WinWaterMark::LoadLayers() {
  // Built from the job at once, not when the player has opened the file: a source
  // that cannot be played still keeps its layers when Ok is pressed.
  for (const TWmRec& stored : job_.Layers) {
    TWmItemRec entry = EntryOfLayer(stored);
    // The list item is appended together with the entry, so list rows and entry indexes stay
    // equal.
    lsbox_->AppendEntry(QString::fromStdString(entry.Text), entry.Kind == 1);
    const int row = entries_.Append(entry);
    const QRectF rect(entry.Place.Left, entry.Place.Top, entry.Place.Right - entry.Place.Left,
                      entry.Place.Bottom - entry.Place.Top);
    LayerItem* layer = nullptr;
    // Kind 0 is text and kind 1 is an image. An entry that gets no layer still stays in the list
    // and is still written back.
    if (entry.Kind == 0 && !Blank(entry.Text)) {
      layer = MakeTextLayer(entry, rect, entry.Place.Opacity);
    } else if (entry.Kind == 1 && !entry.ImageFile.empty()) {
      std::string error;
      // A read error is dropped here; the entry is just left without a layer.
      if (const auto picture = ReadLayerImage(entry.ImageFile, error))
        layer = LayerItem::MakeImage(BitmapImage(*picture), rect, entry.Place.Opacity);
    }
    AttachLayer(row, layer);
  }
  PublishTimings();
  // The last loaded entry starts selected.
  if (!entries_.Empty()) SelectEntry(entries_.Count() - 1);
}

void WinWaterMark::PublishTimings() { pass_->SetTimings(entries_); }

void WinWaterMark::AddTextLayer() {
  // The frame hook is off while entries change and comes back only once the file has opened.
  player_->SetHook(false);
  lsbox_->HideEditor();
  TWmItemRec entry;
  entry.Text = "Add Text";
  entry.Font.Name = faceList_->currentFont().family().toStdString();
  entry.Font.Size = sizeList_->currentText().toInt();
  for (int bit = 0; bit < 4; ++bit)
    if (styleBoxes_[bit]->isChecked()) entry.Font.Style |= 1u << bit;
  entry.Font.Color = colorText_->Color();
  entry.BackColor = colorBack_->Color();
  const QSize size = MeasureLayerText(entry.Text, entry.Font);
  entry.HasBackColor = false;  // a new text layer starts without background
  const QPointF centre = view_->VisibleCentre();
  // The layer is centred on the view's visible centre. Example: an 80×20 text at centre (220, 165)
  // gets the rect (180, 155, 80, 20).
  const QRectF rect(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
  LayerItem* layer = MakeTextLayer(entry, rect, trcTextTran_->value());
  entry.StartTime = 0;
  // duration_ is divided down to whole seconds. Example: 95,500,000 gives an end of 95, so a new
  // layer covers the whole source.
  entry.EndTime = static_cast<int32_t>(duration_ / 1000000);
  // Place stores the rounded edges and the opacity used for the layer.
  entry.Place = {double(Rounded(rect.left())), double(Rounded(rect.top())), double(Rounded(rect.right())),
                 double(Rounded(rect.bottom())), trcTextTran_->value()};
  lsbox_->AppendEntry("Add Text", false);
  const int row = entries_.Append(entry);
  AttachLayer(row, layer);
  view_->Select(layer);
  lsbox_->setFocus();
  PublishTimings();
  if (opened_) player_->SetHook(true);
  trcTextHoriz_->setEnabled(true);
  trcTextVert_->setEnabled(true);
  SelectEntry(row);
  // The new entry is selected first and then opened for text editing.
  lsbox_->EditEntry(row);
}

void WinWaterMark::AddImageLayer() {
  player_->SetHook(false);
  lsbox_->HideEditor();
  // Without a picker the call acts as a cancel.
  const std::string path = pickImage_ ? pickImage_() : std::string();
  if (path.empty()) {
    if (opened_) player_->SetHook(true);
    return;
  }
  // Read before the entry is made, so a file that cannot be read leaves no entry behind.
  std::string error;
  const std::optional<Bitmap24> picture = ReadLayerImage(path, error);
  if (!picture) {
    ShowError("Cannot read the bitmap file \"" + path + "\": " + error, "Water Mark");
    if (opened_) player_->SetHook(true);
    return;
  }
  const QPointF centre = view_->VisibleCentre();
  const QRectF rect(centre.x() - picture->Width() / 2.0, centre.y() - picture->Height() / 2.0, picture->Width(),
                    picture->Height());
  LayerItem* layer = LayerItem::MakeImage(BitmapImage(*picture), rect, trcTextTran_->value());
  TWmItemRec entry;
  // Text holds the path so that the list shows it.
  entry.Text = path;
  entry.ImageFile = path;
  entry.Kind = 1;
  entry.StartTime = 0;
  entry.EndTime = static_cast<int32_t>(duration_ / 1000000);
  entry.BackColor = colorBack_->Color();
  entry.Place = {double(Rounded(rect.left())), double(Rounded(rect.top())), double(Rounded(rect.right())),
                 double(Rounded(rect.bottom())), trcTextTran_->value()};
  lsbox_->AppendEntry(QString::fromStdString(path), true);
  const int row = entries_.Append(entry);
  AttachLayer(row, layer);
  view_->Select(layer);
  lsbox_->setFocus();
  PublishTimings();
  if (opened_) player_->SetHook(true);
  SelectEntry(row);
}

void WinWaterMark::DeleteLayer() {
  lsbox_->HideEditor();
  {
    // The pass is held busy only inside this block, and PublishTimings runs after it ends.
    BusyHold hold(pass_->Busy(), [this] { WaitWhileBusy(); });
    // The row is read before the delete, because DeleteSelected changes the selection.
    const int row = entries_.Selected();
    if (const std::optional<TWmItemRec> removed = entries_.DeleteSelected()) {
      view_->RemoveLayer(static_cast<LayerItem*>(removed->ViewLayer));
      // Blocked, so moving the current row does not run SelectEntry through currentRowChanged.
      const QSignalBlocker block(lsbox_);
      // takeItem hands the item back to the caller, so it is deleted here.
      delete lsbox_->takeItem(row);
      lsbox_->setCurrentRow(entries_.Selected());
    }
    view_->Select(nullptr);
  }
  PublishTimings();
  lsbox_->setFocus();
}

void WinWaterMark::MoveLayerUp() { MoveLayer(-1); }

void WinWaterMark::MoveLayerDown() { MoveLayer(+1); }

// Moves the selected layer one place in the list (step -1 up, +1 down) and restacks the view.
void WinWaterMark::MoveLayer(int step) {
  const int row = entries_.Selected();
  // An entry without an on-screen layer cannot be moved.
  if (view_->Selected() == nullptr) return;
  // Nothing moves at either end of the list; the list item then follows the entry by the same
  // step.
  if (!(step < 0 ? entries_.MoveSelectedUp() : entries_.MoveSelectedDown())) return;
  const QSignalBlocker block(lsbox_);
  lsbox_->insertItem(row + step, lsbox_->takeItem(row));
  lsbox_->setCurrentRow(row + step);
  std::vector<LayerItem*> order;
  for (int i = 0; i < entries_.Count(); ++i) order.push_back(LayerOf(i));
  view_->Restack(order);
  PublishTimings();
  lsbox_->setFocus();
}

void WinWaterMark::AddText() {
  LayerItem* old = view_->Selected();
  if (old == nullptr) return;
  const int row = entries_.IndexOf(old);
  if (row < 0) return;
  {
    const QSignalBlocker block(lsbox_);
    lsbox_->setCurrentRow(row);
  }
  entries_.Select(row);
  TWmItemRec& entry = entries_.At(row);
  // A blank text keeps its old layer unchanged.
  if (Blank(entry.Text)) return;
  // The new layer keeps the old corner and opacity but takes its size from the text again, so a
  // size set by dragging is lost.
  const QPointF corner = old->Rect().topLeft();
  const int opacity = old->Opacity();
  // The pointer is cleared before the removal, so the entry never refers to a removed layer.
  entry.ViewLayer = nullptr;
  view_->RemoveLayer(old);
  entry.Font.Name = faceList_->currentFont().family().toStdString();
  entry.Font.Size = sizeList_->currentText().toInt();
  entry.Font.Color = colorText_->Color();
  entry.BackColor = colorBack_->Color();
  entry.Kind = 0;
  const QSize size = MeasureLayerText(entry.Text, entry.Font);
  LayerItem* layer = MakeTextLayer(entry, QRectF(corner, QSizeF(size)), opacity);
  AttachLayer(row, layer);
  view_->Select(layer);
}

void WinWaterMark::EditedText(int row, const QString& text) {
  if (row < 0 || row >= entries_.Count()) return;
  TWmItemRec& entry = entries_.At(row);
  entry.Text = text.toStdString();
  if (entry.ViewLayer == nullptr && !Blank(entry.Text)) {
    // A stored layer whose text was blank has no on-screen layer yet: it gets one where it was stored.
    const QRectF rect(entry.Place.Left, entry.Place.Top, 1, 1);
    AttachLayer(row, MakeTextLayer(entry, rect, entry.Place.Opacity));
    view_->Select(LayerOf(row));
  }
  AddText();
}

void WinWaterMark::SelectEntry(int row) {
  if (row < 0 || row >= entries_.Count()) return;
  // The flag stays set while the controls are loaded, so the withEntry handlers and the list's row
  // handler do nothing meanwhile.
  loadingSelection_ = true;
  entries_.Select(row);
  {
    const QSignalBlocker block(lsbox_);
    lsbox_->setCurrentRow(row);
  }
  LayerItem* layer = LayerOf(row);
  view_->Select(layer);
  if (layer != nullptr) {
    UpdatePositionSliders();
    const QSignalBlocker block(trcTextTran_);
    trcTextTran_->setValue(layer->Opacity());
    tranBox_->setText(QString::number(layer->Opacity()));
  }
  TWmItemRec& entry = entries_.At(row);
  // The thumbs show the entry's seconds as far as the slider's range allows; the
  // entry keeps its own.
  const int32_t start = entry.StartTime, end = entry.EndTime;
  const TimeRange shown = ClampTimeRange({start, end}, trcRange_->Maximum(), false);
  trcRange_->SetRange(shown.Start, shown.End);
  ShowTimes(start, end);
  // The selected entry changed, so the pass receives the timings again.
  PublishTimings();

  const bool text = entry.Kind == 0;
  if (text) {
    {
      const QSignalBlocker b1(colorBack_), b2(colorText_), b3(sizeList_), b4(faceList_);
      colorBack_->SetColor(entry.BackColor);
      colorText_->SetColor(entry.Font.Color);
      // A size outside 7 to 70 leaves the size list where it was.
      const int size = sizeList_->findText(QString::number(entry.Font.Size));
      if (size >= 0) sizeList_->setCurrentIndex(size);
      faceList_->setCurrentFont(QFont(QString::fromStdString(entry.Font.Name)));
    }
    // The boxes and buttons only show the entry here: their actions would
    // re-render the layer and so drop a size the user gave it.
    const QSignalBlocker b5(rb1_), b6(rb2_);
    for (int bit = 0; bit < 4; ++bit) {
      const QSignalBlocker block(styleBoxes_[bit]);
      styleBoxes_[bit]->setChecked(entry.Font.Style & (1u << bit));
    }
    rb1_->setChecked(entry.HasBackColor);
    rb2_->setChecked(!entry.HasBackColor);
  }
  // The flag is cleared before the controls are enabled.
  loadingSelection_ = false;
  SetTextControlsEnabled(text);
  // SetTextControlsEnabled enables the background list as well, so it is turned off again for
  // entries without a background.
  if (text) colorBack_->setEnabled(entries_.At(row).HasBackColor);
}

// The thumbs are clamped and moved even when nothing is selected; only a selected entry stores the
// seconds.
void WinWaterMark::SetLayerSeconds(int start, int end, bool startMoved) {
  const TimeRange kept = ClampTimeRange({start, end}, trcRange_->Maximum(), startMoved);
  trcRange_->SetRange(kept.Start, kept.End);
  if (entries_.Selected() < 0) return;
  TWmItemRec& entry = entries_.At(entries_.Selected());
  entry.StartTime = kept.Start;
  entry.EndTime = kept.End;
  ShowTimes(kept.Start, kept.End);
  PublishTimings();
}

void WinWaterMark::SetTextControlsEnabled(bool enabled) {
  rb1_->setEnabled(enabled);
  rb2_->setEnabled(enabled);
  colorText_->setEnabled(enabled);
  colorBack_->setEnabled(enabled);
  faceList_->setEnabled(enabled);
  sizeList_->setEnabled(enabled);
  for (QCheckBox* box : styleBoxes_) box->setEnabled(enabled);
}

void WinWaterMark::ShowTimes(int32_t start, int32_t end) {
  edtStart_->setText(QString::fromStdString(FormatClock(start)));
  edtEnd_->setText(QString::fromStdString(FormatClock(end)));
}

void WinWaterMark::UpdatePositionSliders() {
  LayerItem* layer = view_->Selected();
  if (layer == nullptr) return;
  // Blocked so that showing the position does not call MoveSelectedTo back.
  const QSignalBlocker bh(trcTextHoriz_), bv(trcTextVert_);
  trcTextHoriz_->setValue(Rounded(layer->Rect().left()));
  trcTextVert_->setValue(Rounded(layer->Rect().top()));
  horizBox_->setText(QString::number(trcTextHoriz_->value()));
  vertBox_->setText(QString::number(trcTextVert_->value()));
}

void WinWaterMark::LayerChangedByMouse() { UpdatePositionSliders(); }

void WinWaterMark::MoveSelectedTo(int left, int top, bool horizontal) {
  LayerItem* layer = view_->Selected();
  if (layer == nullptr) return;
  QSlider* slider = horizontal ? trcTextHoriz_ : trcTextVert_;
  const int current = Rounded(horizontal ? layer->Rect().left() : layer->Rect().top());
  // A layer already outside the slider's range stays where it is.
  if (current < slider->minimum() || current > slider->maximum()) return;
  QPointF corner = layer->Rect().topLeft();
  if (horizontal)
    corner.setX(left);
  else
    corner.setY(top);
  layer->MoveTo(corner);
  // The viewport is repainted so the moved layer shows before the next frame.
  view_->viewport()->update();
}

}  // namespace quadrel
