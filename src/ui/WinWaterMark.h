#pragma once
// The effects and watermark dialog ("Water Mark"): plays the job's source in its
// own player and shows every frame with the job's text and image layers over it,
// which the user adds, selects, drags, resizes and restyles; a second page sets the
// four colour values. Ok writes the layers and the values into the job; Cancel and
// closing change nothing. A new dialog for every opening.
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "batch/JobRecord.h"
#include "edit/WaterMarkEntries.h"
#include "edit/WaterMarkFramePass.h"
#include "edit/WaterMarkStore.h"
#include "platform/qt/GuiThreadWake.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace quadrel {

class ColorList;
class LayerItem;
class LayerListBox;
class LayerView;
class PlayerSurfaceWidget;
class RangeSlider;
class TZIVuzuzu;

class WinWaterMark final : public QDialog {
  Q_OBJECT
 public:
  // Shows the dialog modally on the job (the caller has stopped its own preview
  // player first). True when Ok wrote into the job.
  static bool Execute(QWidget* parent, TlvFilesRecord& job);

  WinWaterMark(TlvFilesRecord& job, QWidget* parent = nullptr);
  ~WinWaterMark() override;

  // How "Add Image" asks for a file (an empty answer cancels); tests answer it.
  void SetImagePicker(std::function<std::string()> picker) { pickImage_ = std::move(picker); }

  // The list commands, as the buttons run them.
  void AddTextLayer();
  void AddImageLayer();
  void DeleteLayer();
  void MoveLayerUp();
  void MoveLayerDown();
  // Re-renders the selected text layer from the current controls.
  void AddText();
  // Runs the list-click behaviour for an entry.
  void SelectEntry(int row);
  void Play();
  void PauseVideo();
  // What moving the time slider's thumbs does: the start and end second of the
  // selected layer, the start kept at least one below the end.
  void SetLayerSeconds(int start, int end, bool startMoved);
  void ResetEffects();
  void Ok();

  // For tests and pictures: what the dialog holds.
  const WaterMarkEntries& Entries() const { return entries_; }
  LayerItem* LayerOf(int row) const;
  LayerView* View() const { return view_; }
  const WaterMarkFramePass& FramePass() const { return *pass_; }
  // Whether the image view shows (else the player's own panel).
  bool ViewShown() const;
  TZIVuzuzu& Player() const { return *player_; }
  int64_t Duration() const { return duration_; }
  bool FileOpened() const { return opened_; }
  // How many frames of the player the view has shown.
  int FramesShown() const { return framesShown_; }
  // The time of the frame the view shows, microseconds (-1 before the first).
  int64_t ShownFrameTime() const { return shownPts_; }
  // The view's picture and layers as a frame-sized image (what the user sees, at 1:1).
  QImage RenderFrame() const;

  QTabWidget* Pages() const { return pages_; }
  LayerListBox* List() const { return lsbox_; }
  QSlider* HorizontalSlider() const { return trcTextHoriz_; }
  QSlider* VerticalSlider() const { return trcTextVert_; }
  QSlider* TransparencySlider() const { return trcTextTran_; }
  RangeSlider* TimeSlider() const { return trcRange_; }
  QLineEdit* StartBox() const { return edtStart_; }
  QLineEdit* EndBox() const { return edtEnd_; }
  ColorList* TextColorList() const { return colorText_; }
  ColorList* BackColorList() const { return colorBack_; }
  QFontComboBox* FaceList() const { return faceList_; }
  QComboBox* SizeList() const { return sizeList_; }
  QCheckBox* StyleBox(int bit) const;
  QRadioButton* BackgroundButton() const { return rb1_; }
  QRadioButton* TransparentButton() const { return rb2_; }
  QSlider* EffectSlider(int index) const { return effectSliders_[index]; }
  QSpinBox* EffectBox(int index) const { return effectBoxes_[index]; }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* PauseButton() const { return pause_; }
  QSlider* SeekBar() const { return seekBar_; }
  QLabel* TimeLabel() const { return timeLabel_; }
  QLabel* LengthLabel() const { return lengthLabel_; }

 protected:
  void done(int result) override;

 private:
  void BuildLayout();
  QWidget* BuildWatermarkPage();
  QWidget* BuildEffectPage();
  QWidget* BuildPreview();
  void ConnectControls();
  void SetDefaults();
  void OpenSource();
  void LoadLayers();
  void PublishTimings();
  void MoveLayer(int step);

  // Player events.
  void FileOpenEvent(int64_t duration, int width, int height, int& screenWidth, int& screenHeight);
  void FrameHook(Bitmap24& frame, int64_t pts);
  void ShowPendingFrame();
  void PositionChanged(int64_t pts);
  void StateChanged(int state);
  void SeekFromBar(int x);

  // Layers.
  LayerItem* MakeTextLayer(const TWmItemRec& entry, const QRectF& rect, int opacity);
  void AttachLayer(int row, LayerItem* layer);
  void UpdatePositionSliders();
  void MoveSelectedTo(int left, int top, bool horizontal);
  void ShowTimes(int32_t start, int32_t end);
  void SetTextControlsEnabled(bool enabled);
  void LayerChangedByMouse();
  void PageChanged(int page);
  void EffectChanged();
  void EditedText(int row, const QString& text);
  std::vector<LayerPlacement> Placements() const;
  void WaitWhileBusy();

  TlvFilesRecord& job_;
  WaterMarkEntries entries_;
  std::unique_ptr<WaterMarkFramePass> pass_;
  std::unique_ptr<TZIVuzuzu> player_;
  std::function<std::string()> pickImage_;
  int64_t duration_ = 0;
  bool opened_ = false;
  bool closed_ = false;
  bool seekDragging_ = false;
  bool loadingSelection_ = false;
  int framesShown_ = 0;
  int64_t shownPts_ = -1;

  std::mutex pendingLock_;  // guards pending_*
  QImage pendingPicture_;
  WaterMarkFramePass::Visibility pendingShown_;
  int64_t pendingPts_ = -1;
  bool pendingPosted_ = false;
  std::unique_ptr<platform::GuiThreadWake> pendingWake_;  // the hook's call for ShowPendingFrame

  QTabWidget* pages_ = nullptr;
  LayerListBox* lsbox_ = nullptr;
  QPushButton* btnAddText_ = nullptr;
  QPushButton* btnAddImage_ = nullptr;
  QPushButton* btnDelete_ = nullptr;
  QPushButton* btnUp_ = nullptr;
  QPushButton* btnDown_ = nullptr;
  QSlider* trcTextHoriz_ = nullptr;
  QSlider* trcTextVert_ = nullptr;
  QSlider* trcTextTran_ = nullptr;
  QLineEdit* horizBox_ = nullptr;
  QLineEdit* vertBox_ = nullptr;
  QLineEdit* tranBox_ = nullptr;
  RangeSlider* trcRange_ = nullptr;
  QLineEdit* edtStart_ = nullptr;
  QLineEdit* edtEnd_ = nullptr;
  ColorList* colorText_ = nullptr;
  QFontComboBox* faceList_ = nullptr;
  QComboBox* sizeList_ = nullptr;
  QCheckBox* styleBoxes_[4] = {};
  QRadioButton* rb1_ = nullptr;
  QRadioButton* rb2_ = nullptr;
  ColorList* colorBack_ = nullptr;
  QSlider* effectSliders_[4] = {};
  QSpinBox* effectBoxes_[4] = {};
  QSlider* autoAdjust_ = nullptr;
  QCheckBox* processText_ = nullptr;
  QCheckBox* processImage_ = nullptr;
  QStackedWidget* previewStack_ = nullptr;
  LayerView* view_ = nullptr;
  PlayerSurfaceWidget* imgPreview_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* pause_ = nullptr;
  QSlider* seekBar_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QLabel* lengthLabel_ = nullptr;
};

}  // namespace quadrel
