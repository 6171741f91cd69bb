// The player's window surface: takes pictures from another thread and paints the last one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <thread>

#include "UiTestApp.h"
#include "ui/PlayerSurfaceWidget.h"

namespace quadrel {
namespace {

// The picture is presented on a second thread. The test joins that thread before processing
// events, so the paint then happens on the GUI thread.
TEST(PlayerSurfaceWidget, PaintsThePicturePresentedFromAnotherThread) {
  test::UiApp();
  PlayerSurfaceWidget widget;
  widget.resize(200, 100);
  widget.show();
  QCoreApplication::processEvents();

  int width = 0, height = 0;
  widget.ClientSize(width, height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  std::vector<LoopEventItem> events;
  // The resize is queued as a loop event, and the last one taken is a Resized event carrying the
  // new width of 200.
  widget.TakeEvents(events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, LoopEvent::Resized);
  EXPECT_EQ(events.back().width, 200);

  std::thread drawing([&] {
    ASSERT_TRUE(widget.Open(200, 100));
    Bitmap24 picture(200, 100);
    // The fill's arguments give channels in blue, green, red order, as the red pixel read back at
    // (100, 50) shows.
    picture.Fill(0, 0, 255);  // red
    widget.Present(picture);
  });
  drawing.join();
  QCoreApplication::processEvents();
  const QImage shown = widget.grab().toImage();
  EXPECT_EQ(shown.pixelColor(100, 50), QColor(255, 0, 0));
  EXPECT_EQ(widget.Picture().Width(), 200);
}

}  // namespace
}  // namespace quadrel
