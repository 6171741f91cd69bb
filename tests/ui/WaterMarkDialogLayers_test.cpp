// Layers on the picture of the effects dialog: adding, dragging and resizing
// with the mouse (in frame pixels whatever the display scale), and the controls
// that follow them.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>

#include "WaterMarkDialogFixture.h"
#include "player/CustomPlayer.h"
#include "ui/LayerListBox.h"

namespace quadrel {
namespace {

using test::WaterMarkDialogTest;

// A mouse event at a frame point, sent to the view exactly (no rounding to view pixels).
void Mouse(LayerView& view, QEvent::Type type, const QPointF& framePoint,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at = view.ToView(framePoint);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
  QApplication::sendEvent(view.viewport(), &event);
}

void Drag(LayerView& view, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Mouse(view, QEvent::MouseButtonPress, from, modifiers);
  Mouse(view, QEvent::MouseMove, (from + to) / 2, modifiers);
  Mouse(view, QEvent::MouseMove, to, modifiers);
  Mouse(view, QEvent::MouseButtonRelease, to, modifiers);
}

void ExpectRect(const QRectF& actual, const QRectF& expected) {
  EXPECT_NEAR(actual.left(), expected.left(), 1e-6);
  EXPECT_NEAR(actual.top(), expected.top(), 1e-6);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

TEST_F(WaterMarkDialogTest, DraggingAndResizingWorkInFramePixelsAtAnyDisplayScale) {
  const struct {
    const char* clip;
    QSize frame;
  } clips[] = {{"clip_h264_aac.mp4", {640, 360}}, {"clip_mpeg4_mp3.avi", {320, 240}}};
  for (const auto& c : clips) {
    SCOPED_TRACE(c.clip);
    TlvFilesRecord job = JobOf(c.clip);
    WinWaterMark& d = Open(job);
    LayerView& view = *d.View();
    ASSERT_EQ(view.PictureSize(), c.frame);
    const double scale = view.ToView({1, 0}).x() - view.ToView({0, 0}).x();
    EXPECT_NEAR(scale, std::min(440.0 / c.frame.width(), 330.0 / c.frame.height()), 1e-9);
    d.SetImagePicker([] { return test::MediaFile("watermark_100x50.bmp"); });
    d.AddImageLayer();
    LayerItem* layer = d.LayerOf(0);
    ASSERT_NE(layer, nullptr);
    d.HorizontalSlider()->setValue(40);
    d.VerticalSlider()->setValue(30);
    ExpectRect(layer->Rect(), {40, 30, 100, 50});

    // Moving: the layer follows the pointer in frame pixels; the sliders follow the layer.
    Drag(view, {60, 50}, {90.5, 70});
    ExpectRect(layer->Rect(), {70.5, 50, 100, 50});
    EXPECT_EQ(d.HorizontalSlider()->value(), 70);  // halves to even
    EXPECT_EQ(d.VerticalSlider()->value(), 50);

    // Resizing by the bottom-right handle.
    Drag(view, layer->Rect().bottomRight(), layer->Rect().bottomRight() + QPointF(20, 10));
    ExpectRect(layer->Rect(), {70.5, 50, 120, 60});

    // With Ctrl, the right handle sizes both sides about the centre.
    const QPointF centre = layer->Rect().center();
    const QPointF right(layer->Rect().right(), centre.y());
    Drag(view, right, {centre.x() + 70, centre.y()}, Qt::ControlModifier);
    ExpectRect(layer->Rect(), {centre.x() - 70, 50, 140, 60});

    // Pressing beside every layer drops the selection.
    Mouse(view, QEvent::MouseButtonPress, {1, c.frame.height() - 2.0});
    EXPECT_EQ(view.Selected(), nullptr);

    d.Ok();
    ASSERT_EQ(job.Layers.size(), 1u);
    EXPECT_EQ(job.Layers[0].ImageLeft, RoundHalfEven(centre.x() - 70));
    EXPECT_EQ(job.Layers[0].ImageTop, 50);
    EXPECT_EQ(job.Layers[0].ImageWidth, 140);
    EXPECT_EQ(job.Layers[0].ImageHeight, 60);
    dialog_.reset();
  }
}

TEST_F(WaterMarkDialogTest, AddTextMakesACentredLayerWithoutBackgroundAndTypingRendersIt) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);
  d.AddTextLayer();
  ASSERT_EQ(d.List()->count(), 1);
  EXPECT_EQ(d.List()->item(0)->text(), "Add Text");
  LayerItem* layer = d.LayerOf(0);
  ASSERT_NE(layer, nullptr);
  EXPECT_NEAR(layer->Rect().center().x(), 320, 1);
  EXPECT_NEAR(layer->Rect().center().y(), 180, 1);
  EXPECT_EQ(layer->Opacity(), 125);
  EXPECT_EQ(d.Entries().At(0).StartTime, 0);
  EXPECT_EQ(d.Entries().At(0).EndTime, 3);
  EXPECT_FALSE(d.Entries().At(0).HasBackColor);
  EXPECT_TRUE(d.TransparentButton()->isChecked());
  EXPECT_EQ(d.StartBox()->text(), "0:00:00");
  EXPECT_EQ(d.EndBox()->text(), "0:00:03");
  QLineEdit* editor = d.List()->Editor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "Add Text");
  EXPECT_EQ(editor->geometry(), QRect(21, d.List()->visualItemRect(d.List()->item(0)).top() + 2,
                                      d.List()->width() - 25, 20));

  const QPointF corner = layer->Rect().topLeft();
  const double oldWidth = layer->Rect().width();
  editor->selectAll();
  QTest::keyClicks(editor, "Quadrel watermark");
  EXPECT_EQ(d.Entries().At(0).Text, "Quadrel watermark");
  EXPECT_EQ(d.List()->item(0)->text(), "Quadrel watermark");
  layer = d.LayerOf(0);
  EXPECT_EQ(layer->Rect().topLeft(), corner);
  EXPECT_GT(layer->Rect().width(), oldWidth);

  // Background on: the layer is drawn again, filled.
  d.BackgroundButton()->click();
  EXPECT_TRUE(d.Entries().At(0).HasBackColor);
  EXPECT_EQ(d.LayerOf(0)->Picture().pixelColor(0, 0).alpha(), 255);
  d.TransparentButton()->click();
  EXPECT_EQ(d.LayerOf(0)->Picture().pixelColor(0, 0).alpha(), 0);
}

TEST_F(WaterMarkDialogTest, ListCommandsHandleCancelUnreadableFilesAndLayersOutsideTheSliders) {
  TlvFilesRecord job = JobOf("clip_h264_aac.mp4");
  WinWaterMark& d = Open(job);

  d.SetImagePicker([] { return std::string(); });  // the file dialog cancelled
  d.AddImageLayer();
  EXPECT_EQ(d.List()->count(), 0);
  EXPECT_TRUE(d.Player().Hook());

  d.SetImagePicker([] { return test::MediaFile("not_media.avi"); });
  d.AddImageLayer();
  EXPECT_EQ(d.List()->count(), 0);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_NE(messages_.Shown()[0].text.find("not_media.avi"), std::string::npos);
  EXPECT_TRUE(d.Player().Hook());

  // An 8-bit picture is read as 24 bits at its own size.
  d.SetImagePicker([] { return test::MediaFile("watermark_8bit_40x20.bmp"); });
  d.AddImageLayer();
  ASSERT_EQ(d.List()->count(), 1);
  LayerItem* layer = d.LayerOf(0);
  EXPECT_EQ(layer->Rect().size(), QSizeF(40, 20));
  EXPECT_EQ(layer->Picture().pixelColor(5, 5), QColor(0, 0, 255));

  // Dragged partly off the picture, the layer no longer follows the horizontal slider.
  d.HorizontalSlider()->setValue(10);
  Drag(*d.View(), layer->Rect().center(), layer->Rect().center() - QPointF(30, 0));
  EXPECT_EQ(layer->Rect().left(), -20);
  d.HorizontalSlider()->setValue(100);
  EXPECT_EQ(layer->Rect().left(), -20);

  // Delete with nothing else left: the list is empty and nothing is selected.
  d.DeleteLayer();
  EXPECT_EQ(d.List()->count(), 0);
  EXPECT_EQ(d.View()->Selected(), nullptr);
}

}  // namespace
}  // namespace quadrel
