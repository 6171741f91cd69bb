#pragma once
// Numbers in the settings files and in the option texts handed to the media
// libraries use the C conventions ("29.97", never "29,97"), whatever locale the
// user runs. The window toolkit sets the C library's locale from the environment
// when its application object is made; this puts the numeric part back.
namespace quadrel {

// Keeps LC_NUMERIC at "C" for the whole process (call right after the
// application object is made; the rest of the user's locale stays).
void UseCNumberConventions();

}  // namespace quadrel
