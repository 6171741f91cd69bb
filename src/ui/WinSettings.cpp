/*
 * Builds a fixed-layout dialog: a read-only format field with a drop-down FormatPickerList, and
 * two group boxes of labelled combo boxes, one per TOptionControl, whose contents come from
 * TFormatOptions. Each show refills the picker, loads the options for its current code and redraws
 * every combo, and choosing a format in the list reloads the options for that code. Edits flow
 * back the other way: choosing an item calls Select, typing calls SetText, keys are filtered
 * before the box sees them, and leaving a box runs LeaveCheck. One application-wide event filter
 * handles clicks on the field, the editable boxes' keys and focus, and closing the picker on
 * clicks elsewhere.
 */
#include "ui/WinSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "app/Messages.h"
#include "ui/FormatPickerList.h"

namespace quadrel {
namespace {

// Style of every combo's drop-down list, applied in BuildGroup.
const char* const kListStyle =
    "QComboBox QAbstractItemView { background: white; selection-background-color: rgb(185,204,236);"
    " selection-color: black; outline: 0; }"
    "QComboBox QAbstractItemView::item:selected { border: 1px solid rgb(122,160,218); }";

// Index into combos_ and labels_. ShowControls and eventFilter cast the ints
// 0..kOptionControlCount-1 back to controls, so the enum's values must fill that range.
std::size_t At(TOptionControl c) { return static_cast<std::size_t>(c); }

}  // namespace

WinSettings::WinSettings(SettingsStore& settings, const std::string& formatFile, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      profiles_(formatFile),
      picker_(settings, TFormatPicker::Owner::SettingsDialog),
      options_(settings, profiles_) {
  setWindowTitle("Settings");
  setModal(true);
  setFixedSize(475, 370);

  (new QLabel("Output Format:", this))->setGeometry(12, 12, 96, 24);
  formatField_ = new QLineEdit(this);
  formatField_->setObjectName("formatField");
  formatField_->setReadOnly(true);
  formatField_->setFocusPolicy(Qt::NoFocus);  // never shows a caret
  formatField_->setStyleSheet("QLineEdit { background: rgb(246,247,248); }");
  formatField_->setGeometry(110, 12, 330, 24);
  // Presses on the field reach eventFilter, which toggles the picker just as the arrow does.
  formatField_->installEventFilter(this);
  arrow_ = new QToolButton(this);
  arrow_->setText(QString::fromUtf8("\u25BE"));
  arrow_->setGeometry(440, 12, 22, 24);
  connect(arrow_, &QToolButton::clicked, this, &WinSettings::FormatFieldClicked);

  // Each group is 228 wide, at x 8 and 239. Its five rows start at y 26 and step by 48 (26, 74,
  // 122, 170, 218) inside the 270-high box.
  BuildGroup("Video Options", 8,
             {TOptionControl::FrameSize, TOptionControl::VideoEncoder, TOptionControl::VideoBitRate,
              TOptionControl::FrameRate, TOptionControl::Zoom});
  BuildGroup("Audio Options", 239,
             {TOptionControl::SampleRate, TOptionControl::AudioEncoder, TOptionControl::Channel,
              TOptionControl::AudioBitRate, TOptionControl::Volume});

  default_ = new QPushButton("&Default", this);
  default_->setGeometry(200, 328, 80, 28);
  ok_ = new QPushButton("&Ok", this);
  ok_->setGeometry(288, 328, 80, 28);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setGeometry(376, 328, 80, 28);
  connect(default_, &QPushButton::clicked, this, &WinSettings::Default);
  connect(ok_, &QPushButton::clicked, this, &WinSettings::Ok);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The list is a child of the dialog, hidden until ShowPicker places it under the field over the
  // other controls.
  pickerList_ = new FormatPickerList(picker_, this);
  pickerList_->hide();
  // Order matters: the field takes the new name and the list closes, then the options are reloaded
  // for the new code before every combo is redrawn from them.
  connect(pickerList_, &FormatPickerList::entryChosen, this, [this] {
    formatField_->setText(QString::fromStdString(picker_.CurrentName()));
    HidePicker();
    options_.Reload(picker_.CurrentCode());
    ShowControls();
  });
  // Installed on the whole application, so eventFilter sees presses on any widget and can close
  // the picker when the user clicks outside it.
  qApp->installEventFilter(this);
}

void WinSettings::BuildGroup(const QString& title, int x, std::initializer_list<TOptionControl> controls) {
  auto* group = new QGroupBox(title, this);
  group->setGeometry(x, 46, 228, 270);
  int y = 26;
  for (TOptionControl c : controls) {
    auto* label = new QLabel(TFormatOptions::Label(c), group);
    label->setGeometry(6, y, 107, 24);
    auto* combo = new QComboBox(group);
    combo->setGeometry(114, y, 106, 24);
    combo->setStyleSheet(kListStyle);
    combo->setEditable(TFormatOptions::AcceptsTyping(c));
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, typed text is not replaced by a matching list entry.
    if (combo->isEditable()) combo->setCompleter(nullptr);  // what is typed stays as typed
    // Only editable boxes have a line edit, so only they get the key and focus filter and the
    // textEdited link to SetText.
    if (QLineEdit* edit = combo->lineEdit()) {
      // keys and focus changes reach the box (which hands them to its line) or the line itself
      combo->installEventFilter(this);
      edit->installEventFilter(this);
      connect(edit, &QLineEdit::textEdited, this, [this, c](const QString& text) { options_.SetText(c, text.toStdString()); });
    }
    // activated comes only from the user, so ShowControl's refills never feed back into Select.
    connect(combo, &QComboBox::activated, this, [this, c](int index) { options_.Select(c, index); });
    labels_[At(c)] = label;
    combos_[At(c)] = combo;
    y += 48;
  }
}

QString WinSettings::FormatFieldText() const { return formatField_->text(); }
bool WinSettings::PickerShown() const { return pickerList_->isVisible(); }

void WinSettings::ShowControl(TOptionControl c) {
  const TOptionControlState& state = options_.Control(c);
  QComboBox* combo = combos_[At(c)];
  // Keeps clear, addItem and setCurrentIndex from emitting the combo's change signals while it is
  // refilled.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : state.items) combo->addItem(QString::fromStdString(item));
  // As many visible rows as items, so the list never scrolls. The minimum of 1 covers an empty
  // list.
  combo->setMaxVisibleItems(std::max(1, static_cast<int>(state.items.size())));  // every item shows
  // An index outside the items, -1 included, leaves nothing selected and, in an editable box,
  // shows the stored free text instead. For example, with items "a" and "b" and itemIndex 2, the
  // text is shown.
  if (state.itemIndex >= 0 && state.itemIndex < combo->count()) {
    combo->setCurrentIndex(state.itemIndex);
  } else {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(QString::fromStdString(state.text));
  }
  // enabled governs the box, while greyed only colours its label.
  combo->setEnabled(state.enabled);
  const QString colour = state.greyed ? "grey" : "black";
  labels_[At(c)]->setStyleSheet("color: " + colour + ";");
}

void WinSettings::ShowControls() {
  for (int i = 0; i < kOptionControlCount; ++i) ShowControl(static_cast<TOptionControl>(i));
}

void WinSettings::showEvent(QShowEvent* event) {
  setFixedSize(475, 370);
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  // Each step uses the one before it: the picker is filled, its list refreshed and closed, the
  // field shows its text, and the options load for its current code before the combos are drawn.
  picker_.Fill();
  pickerList_->Refresh();
  pickerList_->hide();
  formatField_->setText(QString::fromStdString(picker_.FieldText()));
  options_.Load(picker_.CurrentCode());
  ShowControls();
  QDialog::showEvent(event);
}

void WinSettings::ShowPicker(bool resize) {
  int row = -1;
  // The last row whose text equals the current name wins. If none matches, row stays -1.
  for (std::size_t i = 0; i < picker_.Rows().size(); ++i)
    if (picker_.Rows()[i].text == picker_.CurrentName()) row = static_cast<int>(i);
  pickerList_->Highlight(row);
  // Only a requested resize, or a list shorter than one row, moves and sizes it. A double click
  // passes false and keeps a size already set.
  if (resize || pickerList_->height() < kPickerRowHeight) {
    const QRect field = formatField_->geometry();
    // Starts one pixel above the field's bottom edge at the field's width. Its height comes from
    // the picker, capped by kDialogPickerMaxHeight.
    pickerList_->setGeometry(field.left(), field.bottom() - 1, field.width(), picker_.ListHeight(kDialogPickerMaxHeight));
  }
  pickerList_->show();
  pickerList_->raise();
  pickerList_->setFocus();
}

void WinSettings::HidePicker() { pickerList_->hide(); }

void WinSettings::FormatFieldClicked() {
  if (PickerShown()) HidePicker();
  else ShowPicker(true);
}

void WinSettings::Default() {
  options_.Default(picker_.CurrentCode());
  ShowControls();
}

void WinSettings::Ok() {
  // A conversion error while storing leaves the dialog open; the application's
  // reporter shows it.
  options_.Store(picker_.CurrentCode());
  // Options are stored before the picker's states and current format are written, and only then
  // does the dialog accept.
  picker_.SaveStates();
  picker_.WriteCurrentFormat();
  accept();
}

bool WinSettings::FilterKey(TOptionControl c, QKeyEvent* key) {
  const QString text = key->text();
  // Backspace, keys yielding no text or several characters, and non-printing keys return false, so
  // the box handles them unchecked.
  if (key->key() == Qt::Key_Backspace || text.size() != 1 || !text[0].isPrint()) return false;  // editing keys
  QLineEdit* edit = combos_[At(c)]->lineEdit();
  QString current = edit->text();
  // The check sees the text as it would be once the selection is replaced. Where the cursor stands
  // is not considered.
  if (edit->hasSelectedText()) current.remove(edit->selectionStart(), edit->selectedText().size());
  // Every non-ASCII character reaches the check as the single char 0x7f.
  const char ch = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : '\x7f';
  switch (TFormatOptions::FilterKey(c, current.toStdString(), ch)) {
    case TKeyVerdict::Accept: return false;  // the box inserts it
    case TKeyVerdict::NumericalMessage: options_.TypeKey(c, ch); return true;  // tells and beeps
    case TKeyVerdict::Beep: Beep(); return true;
  }
  // Reached only for a verdict outside the three cases, and that key is swallowed.
  return true;
}

void WinSettings::LeaveControl(TOptionControl c) {
  // LeaveCheck may put up a message that takes focus and causes another FocusOut. The flag drops
  // that nested call.
  if (checking_) return;
  checking_ = true;
  options_.LeaveCheck(c);
  ShowControl(c);
  checking_ = false;
}

bool WinSettings::eventFilter(QObject* watched, QEvent* event) {
  // A press toggles the picker, while a double click only opens it. Both are consumed, so the
  // read-only field does no selecting.
  if (watched == formatField_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    if (event->type() == QEvent::MouseButtonPress) FormatFieldClicked();
    else if (!PickerShown()) ShowPicker(false);
    return true;
  }
  for (int i = 0; i < kOptionControlCount; ++i) {
    const auto c = static_cast<TOptionControl>(i);
    QComboBox* combo = combos_[At(c)];
    // Goes on only when the event belongs to an editable box or its line edit.
    if (!combo || !combo->isEditable() || (watched != combo && watched != combo->lineEdit())) continue;
    // FilterKey's answer decides whether the key is swallowed.
    if (event->type() == QEvent::KeyPress) return FilterKey(c, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a popup, such as the box's own list, or to another window does not count as
      // leaving the control.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) LeaveControl(c);
    }
    // Events of an editable box end here, without reaching the picker handling below.
    return QDialog::eventFilter(watched, event);
  }
  // While the picker is hidden, nothing else is handled.
  if (!PickerShown()) return QDialog::eventFilter(watched, event);
  // Switching to another application closes the list.
  if (event->type() == QEvent::ApplicationDeactivate) HidePicker();
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses on the list, its children, the arrow or the field leave it open, since the arrow and
    // the field toggle it themselves.
    const bool onPicker = widget && (widget == pickerList_ || pickerList_->isAncestorOf(widget) || widget == arrow_ ||
                                     widget == formatField_);
    // A press on any other widget closes the list, yet the press still goes on to its target.
    if (widget && !onPicker) HidePicker();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quadrel
