#pragma once
// The rules of the crop dialog without its widgets: the picture fitted into the
// preview area, the rubber band that marks the part to keep, the four margins kept
// in step with it both ways, and the crop in source pixels that "Ok" stores.
// Rectangles are in the preview area's pixels.
#include <cstdint>
#include <string>

#include "batch/JobRecord.h"

namespace quadrel {

// left, top, width, height.
struct CropRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const CropRect&) const = default;
};

// The largest rectangle of the source's aspect ratio inside the box, centred.
CropRect FitRect(int sourceWidth, int sourceHeight, const CropRect& box);
// Where a picture of this size is drawn in the area, and the rectangle the band
// and the margins refer to (that one shrunk by a pixel on every side). Empty
// rectangles for an empty picture.
struct FittedPicture {
  CropRect drawn;
  CropRect picture;
};
FittedPicture FitPictureIntoArea(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

struct CropMargins {
  int up = 0;
  int down = 0;
  int left = 0;
  int right = 0;
  bool operator==(const CropMargins&) const = default;
};

enum class MarginBox { Up, Down, Left, Right };

// The band and the margins over one picture.
class CropBand {
 public:
  // pictureRect: where the picture lies; sourceWidth x sourceHeight: the source's
  // own size. An empty picture rectangle means no picture: the band is off.
  void Place(const CropRect& pictureRect, int sourceWidth, int sourceHeight);
  bool HasPicture() const { return picture_.width > 0 && picture_.height > 0; }
  const CropRect& Picture() const { return picture_; }
  const CropRect& Band() const { return band_; }
  const CropMargins& Margins() const { return margins_; }

  // The margins stored in the job (picture pixels): the band follows them. Stored
  // values that do not fit this picture are dropped (margins 0).
  void LoadFrom(const TlvFilesRecord& job);
  // Pressing the mouse on the band: its corner is remembered.
  void Pressed();
  // The band as the mouse left it (moved or sized); pointerX/Y are the pointer's
  // position inside the band. The band is put back inside the picture and the
  // margins follow it.
  void Dragged(const CropRect& band, int pointerX, int pointerY);
  // A margin box changed to value. Returns the value the box shows afterwards:
  // raising a margin while the band is 10 pixels or less across is refused.
  int MarginChanged(MarginBox box, int value);
  // "Reset" and "Default": no margins, the band on the whole picture.
  void Reset();

  // "Ok": the margins as entered and in source pixels (even, not negative).
  void Store(TlvFilesRecord& job) const;

 private:
  void SetMargins(int up, int down, int left, int right);

  CropRect picture_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  CropRect band_;
  CropMargins margins_;
  CropMargins saved_;
  int savedLeft_ = 0;
  int savedTop_ = 0;
};

}  // namespace quadrel
