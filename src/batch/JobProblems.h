#pragma once
// The reasons a job cannot run, found before the run (at Start and in a dry run)
// so the user reads them in plain words instead of an engine text: a source
// without a picture for a DV format, a source with neither picture nor sound for
// a video format, a source without sound for a sound format, an output folder
// that cannot be written. (A sound-only source in another video format converts
// to sound alone.)
#include <string>
#include <vector>

namespace quadrel {

// What a catalogue format needs of its source.
struct FormatNeeds {
  bool Video = true;  // a video format (categories 0..2); false: a sound format
  bool Dv = false;    // a DV format
};
FormatNeeds NeedsOfFormat(int formatCode);

struct SourceStreams {
  bool HasVideo = false;
  bool HasSound = false;
};

inline constexpr const char* kNoPictureText = "the source has no picture, which a video format needs";
inline constexpr const char* kDvNoPictureText = "a DV file needs a picture; the source has only sound";
inline constexpr const char* kNoSoundText = "the source has no sound, which a sound format needs";
inline constexpr const char* kFolderNotWritableText = "the output folder cannot be written: ";

// True when files can be made in the folder: it is writable, or the nearest
// folder above it that exists is (so it can be made). Creates nothing.
bool FolderCanTakeFiles(const std::string& folder);

// The problems of the source for the format (the picture, the sound).
std::vector<std::string> SourceProblems(const SourceStreams& source, const FormatNeeds& format);

// Every problem of one job, in the order above; empty when it can run.
std::vector<std::string> ProblemsBeforeRun(const SourceStreams& source, const FormatNeeds& format,
                                           const std::string& outputFolder);

}  // namespace quadrel
