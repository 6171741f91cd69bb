#pragma once
// The surface the player draws into inside a window: a widget that paints the last
// composed picture. The player's drawing thread hands pictures over through
// Present; the widget repaints on its own thread. Stop the player before the
// widget goes away.
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/support/Bitmap24.h"
#include "platform/qt/GuiThreadWake.h"
#include "player/PlayerSurface.h"

namespace quadrel {

class PlayerSurfaceWidget : public QWidget, public PlayerSurface {
  Q_OBJECT

 public:
  explicit PlayerSurfaceWidget(QWidget* parent = nullptr);

  // PlayerSurface (any thread).
  void ClientSize(int& width, int& height) const override;
  bool Open(int width, int height) override;
  void Present(const Bitmap24& picture) override;
  void TakeEvents(std::vector<LoopEventItem>& out) override;

  // The picture painted last (a copy), for tests and snapshots of what is seen.
  Bitmap24 Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::atomic<int> width_{0}, height_{0};   // written by the widget's thread
  mutable std::mutex lock_;                 // guards picture_ and pending_
  Bitmap24 picture_;
  std::vector<LoopEventItem> pending_;
  platform::GuiThreadWake repaint_{[this] { update(); }};  // Present's call for a repaint
};

}  // namespace quadrel
