#pragma once
// The "unicode" file-name rule and the streams behind it. A UTF-8 file name whose
// characters are all 7-bit and that holds no ":" goes to the libraries as it is; any
// other name becomes "unicode:utf8:" + name and is opened through an AVIOContext of
// our own, so every name opens as a file whatever characters it holds. Only a name
// that starts with one of the library URL words ("http:", "rtp:", ...) is an address
// and passes unchanged. The probe, the engine and the player open every file through here.
#include <memory>
#include <optional>
#include <string>

extern "C" {
struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;
struct AVDictionary;
}

namespace quadrel {

// Longest name (in bytes) the libraries are handed: the names travel through a
// buffer of 2048 bytes in the libraries' interface.
inline constexpr std::size_t kMaxLibraryNameLength = 2047;
inline constexpr const char* kUnicodePrefix = "unicode:utf8:";

// The name the libraries are given for a UTF-8 file name; empty when the result
// would be longer than kMaxLibraryNameLength (never a truncated name).
std::optional<std::string> ToLibraryName(const std::string& fileName);
// The file name behind a library name (the reverse, to show an opened file's name).
std::string FromLibraryName(const std::string& libraryName);
// True when the name starts with one of the library's URL words ("http:", ...).
bool IsLibraryUrl(const std::string& name);

// Closes an input opened by OpenInputFormat, and the stream under it when it was ours.
struct InputFormatCloser {
  void operator()(AVFormatContext* context) const;
};
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatCloser>;

// Opens a file (UTF-8 name, library name or URL) for reading, as avformat_open_input
// does. Returns 0 or a library error code (AVERROR(ENAMETOOLONG) for an overlong name).
int OpenInputFormat(InputFormatPtr& result, const std::string& fileName, const AVInputFormat* format = nullptr,
                    AVDictionary** options = nullptr);
// Releases the context of OpenInputFormat (what InputFormatCloser does).
void CloseInputFormat(AVFormatContext*& context);

// Closes an output stream opened by OpenOutputIO.
struct OutputIOCloser {
  void operator()(AVIOContext* io) const;
};
using OutputIOPtr = std::unique_ptr<AVIOContext, OutputIOCloser>;

// Opens a file for writing (created anew), as avio_open(AVIO_FLAG_WRITE) does.
// Returns 0 or a library error code. Hand result.get() to AVFormatContext::pb and
// keep the pointer until avformat has written the trailer.
int OpenOutputIO(OutputIOPtr& result, const std::string& fileName);
// Flushes and releases a stream of OpenOutputIO; returns 0 or the first write error.
int CloseOutputIO(AVIOContext*& io);

// Read/write access to the "unicode" stream itself (open flags as the libraries'
// AVIO_FLAG_READ / AVIO_FLAG_WRITE / AVIO_FLAG_READ_WRITE).
int OpenUnicodeIO(AVIOContext** io, const std::string& libraryName, int flags);

}  // namespace quadrel
