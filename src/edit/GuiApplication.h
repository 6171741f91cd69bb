#pragma once
// Text layers need fonts, and Qt gives fonts only to a process with a
// QGuiApplication. Programs without windows (quadrel-cli) create one here.

namespace quadrel {

// Creates a QGuiApplication on the offscreen platform when the process has no
// Qt application yet; does nothing otherwise. Call on the main thread. Returns
// false when the process has a Qt application without fonts (a QCoreApplication).
bool EnsureGuiApplication();

}  // namespace quadrel
