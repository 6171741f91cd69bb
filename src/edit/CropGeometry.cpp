/*
 * Fits a picture into a box at its aspect ratio, and keeps the crop band over the picture and its
 * four margins in step. LoadFrom, Dragged and MarginChanged each work out the band or the margins
 * from the other, and each refreshes saved_, the margins that a refused edit falls back to.
 * Pressed records the corner that Dragged snaps back to when the band overshoots the picture.
 * Store writes the margins both as entered and scaled to source pixels.
 */
#include "edit/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace quadrel {
namespace {

// Rounds to the nearest integer, halves to even.
int64_t RoundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Rounds to the nearest integer, then moves an odd result one step toward zero: 7.6 gives 8, and
// 7.4 gives 7 and then 6.
int32_t EvenCrop(double value) { return static_cast<int32_t>(2 * (RoundEven(value) / 2)); }

}  // namespace

// The axis with the larger source-to-box ratio fills the box, and the other axis shrinks by c on
// each side. Source 1920x1080 in box {0, 0, 800, 600}: a = 2.4, b = 1.8, fitted height 450, c =
// 75, result {0, 75, 800, 450}.
CropRect FitRect(int sourceWidth, int sourceHeight, const CropRect& box) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || box.width <= 0 || box.height <= 0) return {};
  const double a = static_cast<double>(sourceWidth) / box.width;
  const double b = static_cast<double>(sourceHeight) / box.height;
  CropRect r = box;
  if (a >= b) {
    const int c = static_cast<int>(RoundEven((box.height - sourceHeight / a) / 2));
    r.top = box.top + c;
    r.height = box.height - 2 * c;
  } else {
    const int c = static_cast<int>(RoundEven((box.width - sourceWidth / b) / 2));
    r.left = box.left + c;
    r.width = box.width - 2 * c;
  }
  return r;
}

FittedPicture FitPictureIntoArea(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
  FittedPicture f;
  // The product is 0 or less when a side is 0 or the signs differ, and the all-zero result then
  // leaves picture empty.
  if (static_cast<int64_t>(pictureWidth) * pictureHeight <= 0) return f;
  f.drawn = FitRect(pictureWidth, pictureHeight, CropRect{0, 0, areaWidth, areaHeight});
  // A drawn rectangle of 2 pixels or less across in either direction leaves picture empty, so the
  // band is off.
  if (f.drawn.width > 2 && f.drawn.height > 2)
    f.picture = CropRect{f.drawn.left + 1, f.drawn.top + 1, f.drawn.width - 2, f.drawn.height - 2};
  return f;
}

void CropBand::Place(const CropRect& pictureRect, int sourceWidth, int sourceHeight) {
  picture_ = pictureRect;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  band_ = picture_;
  margins_ = saved_ = CropMargins{};
  savedLeft_ = picture_.left;
  savedTop_ = picture_.top;
}

void CropBand::SetMargins(int up, int down, int left, int right) {
  // Negative margins become 0, and saved_ follows so that later refusals in MarginChanged return
  // these values.
  margins_ = CropMargins{std::max(up, 0), std::max(down, 0), std::max(left, 0), std::max(right, 0)};
  saved_ = margins_;
}

void CropBand::LoadFrom(const TlvFilesRecord& job) {
  if (!HasPicture()) return;
  CropMargins m{std::max(job.ViewCropUp, 0), std::max(job.ViewCropDown, 0), std::max(job.ViewCropLeft, 0),
                std::max(job.ViewCropRight, 0)};
  // Margins from another picture size (or edited by hand) that leave no band are dropped.
  if (int64_t{m.left} + m.right >= picture_.width || int64_t{m.up} + m.down >= picture_.height) m = {};
  SetMargins(m.up, m.down, m.left, m.right);
  // The band follows the margins: picture {1, 1, 400, 300} with up 10, down 20, left 5, right 15
  // gives band {6, 11, 380, 270}.
  band_ = CropRect{picture_.left + m.left, picture_.top + m.up, picture_.width - m.right - m.left,
                   picture_.height - m.down - m.up};
  savedLeft_ = band_.left;
  savedTop_ = band_.top;
}

// Must come before the drag's Dragged calls, so that the snap-back uses the corner the band had
// when it was pressed.
void CropBand::Pressed() {
  savedLeft_ = band_.left;
  savedTop_ = band_.top;
}

void CropBand::Dragged(const CropRect& band, int pointerX, int pointerY) {
  if (!HasPicture()) return;
  const int PL = picture_.left, PT = picture_.top, PW = picture_.width, PH = picture_.height;
  int BL = band.left, BT = band.top, BW = band.width, BH = band.height;
  // The inner rectangle is the band shrunk by 2 pixels on each side; every rule reads
  // the band as the rules before it left it.
  const auto innerRight = [&] { return BL + BW - 2; };
  const auto innerBottom = [&] { return BT + BH - 2; };
  // BL + 2 < PL + 3 holds once the band's left edge is at or to the left of the picture's left
  // edge.
  if (BL + 2 < PL + 3) BL = PL + margins_.left;  // the left edge keeps its margin
  if (BT + 2 < PT + 3) BT = PT;                  // the top edge goes to margin 0
  // A pointerX at or past PW - (BL - PL) puts the pointer at or beyond the picture's right edge;
  // the width then ends there, less the current right margin.
  if (innerRight() > PL + PW && pointerX >= PW - (BL - PL)) BW = PW - (BL - PL) - margins_.right;
  if (BW > PW) BW = PW + PL - BL;
  if (innerBottom() > PT + PH && pointerY >= PH - (BT - PT)) BH = PH - (BT - PT);
  if (BH > PH) BH = PH + PT - BT;
  if (innerRight() - PL > PW && innerBottom() - PT > PH) {
    BT = savedTop_;
    BL = savedLeft_;
    BW = PW + PL - BL;
    BH = PH + PT - BT;
  }
  if (innerRight() - PL > PW) {
    BL = savedLeft_;
    BW = PW + PL - BL;
  }
  if (innerBottom() - PT > PH) {
    BT = savedTop_;
    BH = PH + PT - BT;
  }
  // Whatever the mouse did, the band stays on the picture and keeps some size.
  BL = std::clamp(BL, PL, PL + PW - 1);
  BT = std::clamp(BT, PT, PT + PH - 1);
  BW = std::clamp(BW, 1, PL + PW - BL);
  BH = std::clamp(BH, 1, PT + PH - BT);
  band_ = CropRect{BL, BT, BW, BH};
  // Margins are read back from the band: picture {1, 1, 400, 300} with band {50, 40, 100, 80}
  // gives up 39, down 181, left 49, right 251. savedLeft_ and savedTop_ stay as Pressed set them.
  SetMargins(BT - PT, PH + PT - BH - BT, BL - PL, PW + PL - BW - BL);
}

int CropBand::MarginChanged(MarginBox box, int value) {
  if (!HasPicture()) return 0;
  const bool vertical = box == MarginBox::Up || box == MarginBox::Down;
  int& margin = box == MarginBox::Up     ? margins_.up
                : box == MarginBox::Down ? margins_.down
                : box == MarginBox::Left ? margins_.left
                                         : margins_.right;
  const int saved = box == MarginBox::Up     ? saved_.up
                    : box == MarginBox::Down ? saved_.down
                    : box == MarginBox::Left ? saved_.left
                                             : saved_.right;
  const int across = vertical ? band_.height : band_.width;
  if (across <= 10 && value >= saved) return saved;  // the band does not shrink further
  // Negative values get this far because they are below any saved margin; here they become 0.
  if (value < 0) value = 0;
  // A value that would leave no band at all (typed, or set by a program) is refused too.
  const int other = vertical ? (box == MarginBox::Up ? margins_.down : margins_.up)
                             : (box == MarginBox::Left ? margins_.right : margins_.left);
  // A margin plus the opposite margin must stay below the picture size: with height 300 and down
  // 100, up 200 is refused.
  if (int64_t{value} + other >= (vertical ? picture_.height : picture_.width)) return saved;
  margin = value;
  if (vertical) {
    band_.top = picture_.top + margins_.up;
    band_.height = picture_.height - margins_.up - margins_.down;
    saved_.up = margins_.up;
    saved_.down = margins_.down;
    savedTop_ = picture_.top + margins_.up;
  } else {
    band_.left = picture_.left + margins_.left;
    band_.width = picture_.width - margins_.left - margins_.right;
    saved_.left = margins_.left;
    saved_.right = margins_.right;
    savedLeft_ = picture_.left + margins_.left;
  }
  return value;
}

void CropBand::Reset() {
  margins_ = saved_ = CropMargins{};
  band_ = picture_;
  savedLeft_ = picture_.left;
  savedTop_ = picture_.top;
}

void CropBand::Store(TlvFilesRecord& job) const {
  job.ViewCropUp = margins_.up;
  job.ViewCropLeft = margins_.left;
  job.ViewCropDown = margins_.down;
  job.ViewCropRight = margins_.right;
  double u = margins_.up, d = margins_.down, l = margins_.left, r = margins_.right;
  if (picture_.height != sourceHeight_ && picture_.height > 0) {
    const double f = static_cast<double>(sourceHeight_) / picture_.height;
    u *= f;
    d *= f;
  }
  // Each axis scales by source size over picture size: source width 1920, picture width 478 and
  // left margin 25 give 100.4, stored as 100.
  if (picture_.width != sourceWidth_ && picture_.width > 0) {
    const double f = static_cast<double>(sourceWidth_) / picture_.width;
    l *= f;
    r *= f;
  }
  job.CropTop = EvenCrop(u);
  job.CropBottom = EvenCrop(d);
  job.CropLeft = EvenCrop(l);
  job.CropRight = EvenCrop(r);
}

}  // namespace quadrel
