/*
 * Builds the effects and watermark dialog and fills it from one job. The constructor hands the job
 * to a frame pass and makes the dialog's own player. It then builds the watermark page, the effect
 * page and the source preview, sets the defaults, wires the controls, loads the job's layers and
 * opens the source, in that order. The layout comes first because every later step uses the widget
 * pointers it sets. SetDefaults runs before ConnectControls, so its initial selections reach none
 * of the layer handlers.
 */
#include "ui/WinWaterMark.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "platform/qt/OpenAddress.h"
#include "player/CustomPlayer.h"
#include "ui/ColorList.h"
#include "ui/LayerItem.h"
#include "ui/LayerListBox.h"
#include "ui/LayerView.h"
#include "ui/PlayerSurfaceWidget.h"
#include "ui/RangeSlider.h"

namespace quadrel {
namespace {

constexpr const char* kWaterMarkHelpAddress = "https://www.varnel-quadrel.example/converter/help/watermark.html";
// Fixed size of the preview stack; the seek bar takes the same width, so it lines up under the
// picture.
const QSize kPreviewSize(440, 330);

// "Water Mark  " and the source path, shortened to its first 50 characters, ".."
// and its extension when it has 56 characters or more.
QString Caption(const std::string& source) {
  // Example: a 60-character path ending in "clip.mp4" becomes "Water Mark  ", its first 50
  // characters, "..", ".mp4" and two spaces. A 55-character path is shown whole.
  const QString path = QString::fromStdString(source);
  if (path.size() < 56) return "Water Mark  " + path;
  // The suffix has no leading dot and is empty when the file name has none, so no stray "." is
  // added.
  const QString suffix = QFileInfo(path).suffix();
  return "Water Mark  " + path.left(50) + ".." + (suffix.isEmpty() ? QString() : "." + suffix) + "  ";
}

// A slider with a read-only number box beside it, under a label.
QSlider* AddSliderRow(QGridLayout* grid, int row, const QString& label, int minimum, int maximum,
                      QLineEdit** box) {
  // The label spans both columns on `row`, and the slider and its box share `row + 1`, so callers
  // step the row by two (0, 2, 4).
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(minimum, maximum);
  *box = new QLineEdit("0");
  (*box)->setReadOnly(true);
  (*box)->setFixedWidth(44);
  grid->addWidget(new QLabel(label), row, 0, 1, 2);
  grid->addWidget(slider, row + 1, 0);
  grid->addWidget(*box, row + 1, 1);
  // The box only mirrors the slider. It also follows values that code sets, unless the slider's
  // signals are blocked; SelectEntry and UpdatePositionSliders block them and write the boxes
  // themselves.
  QObject::connect(slider, &QSlider::valueChanged, *box, [box = *box](int v) { box->setText(QString::number(v)); });
  return slider;
}

}  // namespace

// The dialog lives only for this call, so each opening rebuilds its controls and layers from the
// job.
bool WinWaterMark::Execute(QWidget* parent, TlvFilesRecord& job) {
  WinWaterMark dialog(job, parent);
  return dialog.exec() == QDialog::Accepted;
}

WinWaterMark::WinWaterMark(TlvFilesRecord& job, QWidget* parent)
    : QDialog(parent), job_(job), pass_(std::make_unique<WaterMarkFramePass>(job)),
      player_(std::make_unique<TZIVuzuzu>()) {
  // The frame pass is given WaitWhileBusy as its main-thread wait; DeleteLayer's BusyHold uses the
  // same wait.
  pass_->SetMainThreadWait([this] { WaitWhileBusy(); });
  // The default picker allows only .bmp files. Its empty answer on cancel makes AddImageLayer
  // return without adding anything. SetImagePicker replaces it.
  pickImage_ = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), "Bitmap files (*.bmp)").toStdString();
  };
  // Everything after this line reads the widget pointers that BuildLayout sets.
  BuildLayout();
  resize(786, 605);
  setWindowTitle(Caption(job.SourceFile));
  SetDefaults();
  ConnectControls();
  LoadLayers();
  OpenSource();
}

WinWaterMark::~WinWaterMark() {
  // The playback threads call into this dialog: they end before any part of it goes.
  player_.reset();
}

QCheckBox* WinWaterMark::StyleBox(int bit) const { return styleBoxes_[bit]; }

void WinWaterMark::BuildLayout() {
  auto* top = new QHBoxLayout;
  pages_ = new QTabWidget;
  // Page 0 is the watermark page and page 1 the effects; SetDefaults opens page 0.
  pages_->addTab(BuildWatermarkPage(), "Watermark");
  pages_->addTab(BuildEffectPage(), "Effect");
  // The tabs take all spare width; the preview group keeps its fixed size.
  top->addWidget(pages_, 1);
  top->addWidget(BuildPreview());

  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton("&Help");
  auto* ok = new QPushButton("&Ok");
  auto* cancel = new QPushButton("&Cancel");
  ok->setDefault(true);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  connect(help, &QPushButton::clicked, this, [] { platform::OpenAddress(kWaterMarkHelpAddress); });
  // Ok goes through WinWaterMark::Ok, while Cancel rejects straight away.
  connect(ok, &QPushButton::clicked, this, &WinWaterMark::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Giving the layout `this` makes it the dialog's layout, and every widget added below becomes a
  // child of the dialog.
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(6, 6, 6, 6);
  top->setSpacing(4);
  all->addLayout(top, 1);
  all->addLayout(buttons);
}

QWidget* WinWaterMark::BuildWatermarkPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setVerticalSpacing(3);

  lsbox_ = new LayerListBox;
  lsbox_->setMinimumHeight(96);
  auto* commands = new QVBoxLayout;
  btnAddText_ = new QPushButton("Add Text");
  btnAddImage_ = new QPushButton("Add Image");
  btnDelete_ = new QPushButton("Delete");
  btnUp_ = new QPushButton("Up");
  btnDown_ = new QPushButton("Down");
  for (QPushButton* b : {btnAddText_, btnAddImage_, btnDelete_, btnUp_, btnDown_}) commands->addWidget(b);
  commands->addStretch(1);
  grid->addWidget(lsbox_, 0, 0, 1, 2);
  grid->addLayout(commands, 0, 2);

  auto* sliders = new QGridLayout;
  // Positions run 0 to 100 and transparency 0 to 255; the rows step by two because each slider row
  // uses two grid rows.
  trcTextHoriz_ = AddSliderRow(sliders, 0, "Horizontal Position:", 0, 100, &horizBox_);
  trcTextVert_ = AddSliderRow(sliders, 2, "Vertical Position:", 0, 100, &vertBox_);
  trcTextTran_ = AddSliderRow(sliders, 4, "Transparency:", 0, 255, &tranBox_);
  grid->addLayout(sliders, 1, 0, 1, 3);

  auto* timeLabel = new QLabel("Set the period of time when a watermark will be \nshow in the video");
  trcRange_ = new RangeSlider;
  grid->addWidget(timeLabel, 2, 0, 1, 3);
  grid->addWidget(trcRange_, 3, 0, 1, 3);
  auto* times = new QGridLayout;
  edtStart_ = new QLineEdit;
  edtEnd_ = new QLineEdit;
  // Each arrow moves one thumb by one second. Example: the upper thumb is at 30, and its up arrow
  // calls SetLayerSeconds(lower, 31, false). startMoved is true only for the start arrows, so the
  // clamp knows which thumb moved.
  auto arrows = [this](int32_t sign, bool upper) {
    auto* b = new QToolButton;
    b->setArrowType(sign > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(18, 11);
    connect(b, &QToolButton::clicked, this, [this, sign, upper] {
      if (upper)
        SetLayerSeconds(trcRange_->Lower(), trcRange_->Upper() + sign, false);
      else
        SetLayerSeconds(trcRange_->Lower() + sign, trcRange_->Upper(), true);
    });
    return b;
  };
  int column = 0;
  // Start fills columns 0 to 2 and End columns 3 to 5 (label, box, arrow pair); the stretch lands
  // in column 6.
  for (auto [label, box, upper] : {std::tuple{"Start time:", edtStart_, false}, std::tuple{"End Time:", edtEnd_, true}}) {
    box->setReadOnly(true);
    box->setFixedWidth(54);
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(arrows(1, upper));
    pair->addWidget(arrows(-1, upper));
    times->addWidget(new QLabel(label), 0, column);
    times->addWidget(box, 0, column + 1);
    times->addLayout(pair, 0, column + 2);
    column += 3;
  }
  times->setColumnStretch(column, 1);
  grid->addLayout(times, 4, 0, 1, 3);

  auto* font = new QGridLayout;
  colorText_ = new ColorList;
  faceList_ = new QFontComboBox;
  sizeList_ = new QComboBox;
  // Both lists are used through QComboBox here, so the same width rule applies to the colour list
  // and the font list.
  for (QComboBox* list : {static_cast<QComboBox*>(colorText_), static_cast<QComboBox*>(faceList_)}) {
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(12);
  }
  font->addWidget(new QLabel("Font Color:"), 0, 0);
  font->addWidget(colorText_, 0, 1);
  font->addWidget(new QLabel("Font:"), 1, 0);
  font->addWidget(faceList_, 1, 1);
  font->addWidget(new QLabel("Font Size:"), 2, 0);
  font->addWidget(sizeList_, 2, 1);
  font->addWidget(new QLabel("Font Style:"), 3, 0);
  auto* styles = new QGridLayout;
  const char* styleNames[] = {"Bold", "Italic", "Underline", "Strikeout"};
  // Box index i is bit i of the font style (Bold 0 to Strikeout 3). The boxes sit in a 2×2 grid at
  // row i / 2 and column i % 2.
  for (int i = 0; i < 4; ++i) {
    styleBoxes_[i] = new QCheckBox(styleNames[i]);
    styles->addWidget(styleBoxes_[i], i / 2, i % 2);
  }
  font->addLayout(styles, 3, 1);
  grid->addLayout(font, 5, 0, 1, 3);

  auto* background = new QGroupBox("Font background color");
  auto* bg = new QGridLayout(background);
  // Both buttons share the group box as parent, so they are exclusive: checking one unchecks the
  // other.
  rb1_ = new QRadioButton("Background color");
  rb2_ = new QRadioButton("Transparent");
  colorBack_ = new ColorList;
  colorBack_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  colorBack_->setMinimumContentsLength(6);
  bg->addWidget(rb1_, 0, 0);
  bg->addWidget(rb2_, 0, 1);
  bg->addWidget(colorBack_, 1, 0, 1, 2);
  grid->addWidget(background, 6, 0, 1, 3);
  // Only row 0, the layer list, grows with the dialog.
  grid->setRowStretch(0, 1);
  return page;
}

QWidget* WinWaterMark::BuildEffectPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* labels[] = {"Brightness:", "Contrast:", "Saturation:", "Exposure:"};
  const int minimum[] = {0, -100, 0, -255};
  const int maximum[] = {512, 100, 512, 512};
  // The slider and spin box of each value get the same range; index 0 to 3 follows the label
  // order.
  for (int i = 0; i < 4; ++i) {
    effectSliders_[i] = new QSlider(Qt::Horizontal);
    effectSliders_[i]->setRange(minimum[i], maximum[i]);
    effectBoxes_[i] = new QSpinBox;
    effectBoxes_[i]->setRange(minimum[i], maximum[i]);
    effectBoxes_[i]->findChild<QLineEdit*>()->setReadOnly(true);  // moved by its arrows only
    effectBoxes_[i]->setFixedWidth(64);
    grid->addWidget(new QLabel(labels[i]), i * 2, 0, 1, 2);
    grid->addWidget(effectSliders_[i], i * 2 + 1, 0);
    grid->addWidget(effectBoxes_[i], i * 2 + 1, 1);
  }
  auto* reset = new QPushButton("Reset");
  grid->addWidget(reset, 8, 1);
  connect(reset, &QPushButton::clicked, this, &WinWaterMark::ResetEffects);

  // Always hidden: kept for the job's two process flags.
  auto* hidden = new QWidget(page);
  auto* h = new QGridLayout(hidden);
  autoAdjust_ = new QSlider(Qt::Horizontal);
  autoAdjust_->setRange(0, 10);
  auto* autoBox = new QSpinBox;
  autoBox->setRange(0, 10);
  // Two-way link between the slider and the box. It does not loop, because setting an equal value
  // emits no further change.
  connect(autoAdjust_, &QSlider::valueChanged, autoBox, &QSpinBox::setValue);
  connect(autoBox, &QSpinBox::valueChanged, autoAdjust_, &QSlider::setValue);
  processText_ = new QCheckBox("Process  Added Text");
  processImage_ = new QCheckBox("Process  Added Image");
  h->addWidget(new QLabel("Auto adjust:"), 0, 0);
  h->addWidget(autoAdjust_, 0, 1);
  h->addWidget(autoBox, 0, 2);
  h->addWidget(new QRadioButton("Audio adjust"), 1, 0);
  h->addWidget(processText_, 2, 0);
  h->addWidget(processImage_, 3, 0);
  // The flags' boxes are still set from the job in SetDefaults even though the panel never shows.
  hidden->hide();
  grid->setRowStretch(9, 1);
  return page;
}

QWidget* WinWaterMark::BuildPreview() {
  auto* group = new QGroupBox("Source Preview");
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(6, 6, 6, 6);
  // Index 0 holds the layer view and index 1 the player's own panel; SetDefaults starts on the
  // view.
  previewStack_ = new QStackedWidget;
  previewStack_->setFixedSize(kPreviewSize);
  view_ = new LayerView;
  imgPreview_ = new PlayerSurfaceWidget;
  previewStack_->addWidget(view_);
  previewStack_->addWidget(imgPreview_);
  column->addWidget(previewStack_);
  seekBar_ = new QSlider(Qt::Horizontal);
  seekBar_->setFixedWidth(kPreviewSize.width());
  // The seek bar and the play and pause buttons start disabled.
  seekBar_->setEnabled(false);
  column->addWidget(seekBar_);
  auto* controls = new QHBoxLayout;
  play_ = new QPushButton("play");
  pause_ = new QPushButton("pause");
  play_->setEnabled(false);
  pause_->setEnabled(false);
  timeLabel_ = new QLabel("Time:    00:00:00.000");
  lengthLabel_ = new QLabel("Duration:    00:00:00.000");
  controls->addWidget(play_);
  controls->addWidget(pause_);
  controls->addStretch(1);
  column->addLayout(controls);
  auto* times = new QHBoxLayout;
  times->addWidget(timeLabel_);
  times->addStretch(1);
  times->addWidget(lengthLabel_);
  column->addLayout(times);
  column->addStretch(1);
  return group;
}

void WinWaterMark::SetDefaults() {
  // The sizes run from 7 to 70, so list index i means size i + 7; index 19 below is size 26.
  for (int size = 7; size <= 70; ++size) sizeList_->addItem(QString::number(size));
  // The job's four values go to each slider and box and to the frame pass, so the first frames
  // already show them.
  const EffectValues values{job_.Brightness, job_.Contrast, job_.Saturation, job_.Exposure};
  const int start[] = {values.Brightness, values.Contrast, values.Saturation, values.Exposure};
  for (int i = 0; i < 4; ++i) {
    effectSliders_[i]->setValue(start[i]);
    effectBoxes_[i]->setValue(start[i]);
  }
  pass_->SetEffects(values);
  processText_->setChecked(job_.ProcessText);
  processImage_->setChecked(job_.ProcessImage);
  faceList_->setCurrentIndex(0);
  sizeList_->setCurrentIndex(19);
  colorText_->setCurrentIndex(12);
  colorBack_->setCurrentIndex(2);
  // 125 is also the opacity that AddTextLayer and AddImageLayer give new layers.
  trcTextTran_->setValue(125);
  tranBox_->setText("125");
  rb1_->setChecked(true);
  pages_->setCurrentIndex(0);
  previewStack_->setCurrentWidget(view_);
  // The pass is told that the layer view shows, matching the stack's current page.
  pass_->SetViewVisible(true);
}

}  // namespace quadrel
