#pragma once
// The media probe: opens a file with the demultiplexing library (or borrows a
// container context another component has opened) and answers questions about its
// container and streams. It never decodes anything.
#include <cstdint>
#include <string>

#include "engine/support/FFLogger.h"
#include "engine/support/UnicodeProtocol.h"
#include "probe/StreamInfo.h"

struct AVFormatContext;

namespace quadrel {

class TCustomAVProbe {
 public:
  TCustomAVProbe();
  virtual ~TCustomAVProbe();
  TCustomAVProbe(const TCustomAVProbe&) = delete;
  TCustomAVProbe& operator=(const TCustomAVProbe&) = delete;

  // Recomputes the summary fields from the open context (all -1 while none is open).
  virtual void Summarize();
  // Closes whatever is open and adopts a context the caller owns and keeps owning.
  // The caller must attach again (nullptr detaches) or call CloseFile before it
  // closes the context.
  virtual void AttachContext(AVFormatContext* context);
  // Forgets the forced format, closes an owned context and clears the summary.
  virtual void CloseFile();

  // Opens fileName (UTF-8), forcing the input format formatName unless it is empty.
  // Closes whatever was open. LoadFile and AttachContext throw std::runtime_error
  // ("LibAVCodec not loaded.", ...) when the media libraries are not loaded.
  bool LoadFile(const std::string& fileName, const std::string& formatName = {});

  // The queries fill the caller's record; on failure it keeps its cleared values and
  // LastErrorText says why. A negative index means the first stream of that kind.
  bool GetFileStreamInfo(TFileStreamInfo& info);
  bool GetAudioStreamInfo(int32_t index, TAudioStreamInfo& info);
  bool GetVideoStreamInfo(int32_t index, TVideoStreamInfo& info);
  bool IsAudioStream(int32_t index);
  bool IsVideoStream(int32_t index);

  // The multi-line description of the file, each line ended by CR LF.
  std::string GetFileInfoText();
  // The open file's name, decoded from its "unicode" form.
  std::string SourceFileName();
  // Short name of the detected or forced input format.
  std::string InputFormatName();

  AVFormatContext* Context() const { return context_; }
  bool OwnsContext() const { return owned_ != nullptr; }
  const std::string& LastErrorText() const { return lastErrorText_; }
  const std::string& ForcedFormat() const { return forcedFormat_; }
  int64_t FileSize() const { return fileSize_; }
  int32_t StreamCount() const { return streamCount_; }
  int32_t ProgramCount() const { return programCount_; }
  int32_t AudioStreamCount() const { return audioStreamCount_; }
  int32_t VideoStreamCount() const { return videoStreamCount_; }
  int32_t SubtitleStreamCount() const { return subtitleStreamCount_; }
  int32_t FirstAudioStream() const { return firstAudioStream_; }
  int32_t FirstVideoStream() const { return firstVideoStream_; }
  int32_t FirstSubtitleStream() const { return firstSubtitleStream_; }

 private:
  void CloseContext();
  bool FileLoaded();
  // Resolves a stream index for a query of one media type; logs and stores the reason on failure.
  int32_t SelectStream(int32_t index, int mediaType);
  void Fail(TLogLevel level, const std::string& text);

  InputFormatPtr owned_;               // the context LoadFile opened, if any
  AVFormatContext* context_ = nullptr;  // owned_ or the attached context
  std::string lastErrorText_;
  std::string forcedFormat_;
  int64_t fileSize_ = -1;
  int32_t streamCount_ = -1;
  int32_t programCount_ = -1;
  int32_t audioStreamCount_ = -1;
  int32_t videoStreamCount_ = -1;
  int32_t subtitleStreamCount_ = -1;
  int32_t firstAudioStream_ = -1;
  int32_t firstVideoStream_ = -1;
  int32_t firstSubtitleStream_ = -1;
};

// The class instantiated everywhere.
class TAVProbe : public TCustomAVProbe {
 public:
  using TCustomAVProbe::TCustomAVProbe;
};

}  // namespace quadrel
