#pragma once
// Scenes of the effects dialog shared by its window tests and the pictures that
// quadrel-screens renders.
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <functional>
#include <string>

#include "player/CustomPlayer.h"

#include "ui/LayerListBox.h"
#include "ui/RangeSlider.h"
#include "ui/WinWaterMark.h"

namespace quadrel::test {

// A text layer on a background at (60, 40) in seconds 1 to 2, and the picture at
// (430, 250) over the whole clip; the picture is selected last.
inline void AddTwoLayers(WinWaterMark& d, const std::string& picture) {
  d.AddTextLayer();
  d.List()->Editor()->selectAll();
  d.List()->Editor()->insert("Varnel Quadrel");
  d.List()->HideEditor();
  d.BackgroundButton()->click();
  d.HorizontalSlider()->setValue(60);
  d.VerticalSlider()->setValue(40);
  d.TransparencySlider()->setValue(210);
  d.SetLayerSeconds(1, 2, true);
  d.SetImagePicker([picture] { return picture; });
  d.AddImageLayer();
  d.HorizontalSlider()->setValue(430);
  d.VerticalSlider()->setValue(250);
}

// Plays from the given time and pauses once a frame from there shows; wait runs
// the event loop for the milliseconds given.
inline void PauseAt(WinWaterMark& d, int64_t microseconds, const std::function<void(int)>& wait) {
  d.Player().Seek({}, true, microseconds);
  for (int i = 0; i < 200 && d.ShownFrameTime() < microseconds; ++i) wait(10);
  d.PauseVideo();
  wait(200);  // frames decoded before the pause arrive
}

// The "Effect" page with all four values moved away from neutral.
inline void MoveEffectSliders(WinWaterMark& d) {
  d.Pages()->setCurrentIndex(1);
  const int values[] = {340, 30, 420, 60};
  for (int i = 0; i < 4; ++i) d.EffectSlider(i)->setValue(values[i]);
}

}  // namespace quadrel::test
