#pragma once
// Key names of the sections "formatInfo" + code in the format file (the profile
// of a catalogue entry) and in the settings file (the user's option values).
namespace quadrel::format_key {

// Format file: container name, file extension, option lists and default positions.
inline constexpr const char* kFormat = "Format";    // default "null"
inline constexpr const char* kFileExt = "FileExt";  // default "mp4"
inline constexpr const char* kVideoSize = "VideoSize";
inline constexpr const char* kVideoBitRate = "VideoBitRate";
inline constexpr const char* kFrameRate = "FrameRate";
inline constexpr const char* kVideoEncoder = "VideoEncoder";
inline constexpr const char* kAudioBitRate = "AudioBitRate";
inline constexpr const char* kSampleRate = "SampleRate";
inline constexpr const char* kAudioEncoder = "AudioEncoder";
inline constexpr const char* kChannel = "Channel";
inline constexpr const char* kVolume = "Volume";

// List positions (both files): defaults in the format file, the user's choice in
// the settings file (-1: the value was typed).
inline constexpr const char* kIVideoSize = "iVideoSize";
inline constexpr const char* kIVideoBitRate = "iVideoBitRate";
inline constexpr const char* kIFrameRate = "iFrameRate";
inline constexpr const char* kIVideoEncoder = "iVideoEncoder";
inline constexpr const char* kIAudioBitRate = "iAudioBitRate";
inline constexpr const char* kISampleRate = "iSampleRate";
inline constexpr const char* kIChannel = "iChannel";
inline constexpr const char* kIVolume = "iVolume";
inline constexpr const char* kIAudioEncoder = "iAudioEncoder";

// Settings file: the values the option builder reads.
inline constexpr const char* kParaVideoSize = "paraVideoSize";
inline constexpr const char* kParaVideoBitRate = "paraVideoBitRate";
inline constexpr const char* kParaFrameRate = "paraFrameRate";
inline constexpr const char* kParaVideoEncoder = "paraVideoEncoder";
inline constexpr const char* kParaZoom = "paraZoom";  // also read as "parazoom": one key
inline constexpr const char* kParaSampleRate = "paraSampleRate";
inline constexpr const char* kParaAudioBitRate = "paraAudioBitRate";
inline constexpr const char* kParaAudioEncoder = "paraAudioEncoder";
inline constexpr const char* kParaChannel = "paraChannel";
inline constexpr const char* kParaVolume = "paraVolume";

// H.264 tuning values of the format file, copied into the settings file when the
// H.264 encoder is chosen.
inline constexpr const char* kParaBitExact = "paraBitExact";
inline constexpr const char* kParaMaxBitrate = "paraMaxBitrate";
inline constexpr const char* kParaBufferSize = "paraBufferSize";
inline constexpr const char* kParaLevel = "paraLevel";
inline constexpr const char* kParaQscale = "paraQscale";
inline constexpr const char* kParaGop = "paraGop";
inline constexpr const char* kParaCoder = "paraCoder";

// "null" in a list: the option does not apply to the format.
inline constexpr const char* kNull = "null";
inline constexpr const char* kAsSource = "as source";

}  // namespace quadrel::format_key
