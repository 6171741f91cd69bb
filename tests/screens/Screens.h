#pragma once
// quadrel-screens renders every window of the program offscreen to PNG files.
// Each group of windows has one function; adding a group is one line in the
// list below (and the function in a file of its own in this folder).
#include <QDir>
#include <QString>
#include <string>

class QWidget;

#define QUADREL_SCREEN_GROUPS(X) \
  X(RenderMainWindows)         \
  X(RenderEditDialogs)

namespace quadrel::screens {

#define QUADREL_DECLARE_SCREEN_GROUP(name) void name(const QDir& dir);
QUADREL_SCREEN_GROUPS(QUADREL_DECLARE_SCREEN_GROUP)
#undef QUADREL_DECLARE_SCREEN_GROUP

// Shows the widget, lets it paint and saves it as dir/name.png.
void Save(QWidget& widget, const QDir& dir, const QString& name);
// Runs the event loop for a while (timers, queued calls, painting).
void Wait(int milliseconds);
// A media fixture ($QUADREL_MEDIA_DIR); empty when missing.
std::string Media(const std::string& name);
// The longer clip the progress window converts ($QUADREL_SCREENS_CLIP, else a fixture).
std::string LongClip();
// A scratch folder for outputs, removed when the program ends.
std::string ScratchFolder();

}  // namespace quadrel::screens
