#include "engine/support/UnicodeProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace quadrel {

namespace {

// Handed to avio_alloc_context, which may swap the buffer, so it is always freed through
// io->buffer.
constexpr int kIOBufferSize = 32768;

// The URL words of the libraries (the classic list, plus the ones of today's
// protocols that users meet).
constexpr std::string_view kUrlWords = ":unicode:stream:gopher:http:pipe:rtp:tcp:udp:https:rtsp:rtmp:ftp:file:";

// The descriptor is owned here and closed in FreeUnicodeIO.
struct UnicodeStream {
  int fd = -1;
};

// Retries a read that a signal interrupted. Zero bytes read means end of file, which avio expects
// as AVERROR_EOF.
int UnicodeRead(void* opaque, uint8_t* buffer, int size) {
  auto* stream = static_cast<UnicodeStream*>(opaque);
  ssize_t done;
  do {
    done = ::read(stream->fd, buffer, static_cast<size_t>(size));
  } while (done < 0 && errno == EINTR);
  if (done == 0) return AVERROR_EOF;
  if (done < 0) return AVERROR(errno);
  return static_cast<int>(done);
}

// Loops because write may take fewer bytes than asked; the result is either all bytes or an error.
int UnicodeWrite(void* opaque, uint8_t* buffer, int size) {
  auto* stream = static_cast<UnicodeStream*>(opaque);
  int total = 0;
  while (total < size) {
    const ssize_t done = ::write(stream->fd, buffer + total, static_cast<size_t>(size - total));
    if (done < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    total += static_cast<int>(done);
  }
  return total;
}

int64_t UnicodeSeek(void* opaque, int64_t position, int whence) {
  auto* stream = static_cast<UnicodeStream*>(opaque);
  // AVSEEK_SIZE asks for the file size rather than a move; fstat answers without changing the
  // offset.
  if (whence & AVSEEK_SIZE) {
    struct stat info {};
    if (::fstat(stream->fd, &info) != 0) return AVERROR(errno);
    return info.st_size;
  }
  // AVSEEK_FORCE is only a hint, so it is masked off. Any whence other than SEEK_CUR or SEEK_END
  // becomes SEEK_SET.
  whence &= ~AVSEEK_FORCE;
  const int origin = whence == SEEK_CUR ? SEEK_CUR : whence == SEEK_END ? SEEK_END : SEEK_SET;
  const off_t result = ::lseek(stream->fd, static_cast<off_t>(position), origin);
  if (result < 0) return AVERROR(errno);
  return result;
}

// A stream is recognised by its callback pointers, which only OpenUnicodeIO installs.
bool IsOurs(const AVIOContext* io) {
  return io && (io->read_packet == &UnicodeRead || io->write_packet == &UnicodeWrite) && io->opaque;
}

// Frees a stream of ours; returns its write error, if any.
int FreeUnicodeIO(AVIOContext*& io) {
  if (!io) return 0;
  // Flushing first makes any pending write error show in io->error before it is read.
  if (io->write_flag) avio_flush(io);
  const int error = io->error;
  auto* stream = static_cast<UnicodeStream*>(io->opaque);
  // Freed separately because avio_context_free leaves the buffer.
  av_freep(&io->buffer);
  avio_context_free(&io);
  int closeError = 0;
  if (stream) {
    if (stream->fd >= 0 && ::close(stream->fd) != 0) closeError = AVERROR(errno);
    delete stream;
  }
  // A write error takes precedence over a close error.
  return error < 0 ? error : closeError;
}

bool IsNamedPipe(const std::string& fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool IsSevenBit(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

bool IsLibraryUrl(const std::string& name) {
  const auto colon = name.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string word = ":" + name.substr(0, colon) + ":";
  return kUrlWords.find(word) != std::string_view::npos;
}

std::optional<std::string> ToLibraryName(const std::string& fileName) {
  std::string result;
  // A 7-bit name with a ":" would be read by the libraries as an address
  // ("clip:1.mp4" as protocol "clip"), so it goes through our own stream too.
  if (IsLibraryUrl(fileName) || (IsSevenBit(fileName) && fileName.find(':') == std::string::npos))
    result = fileName;
  else
    result = kUnicodePrefix + fileName;
  // Checked after the 13-byte prefix is added, so a 2040-byte name that needs the prefix (2053
  // bytes) is refused.
  if (result.size() > kMaxLibraryNameLength) return std::nullopt;
  return result;
}

std::string FromLibraryName(const std::string& libraryName) {
  // The prefix is 13 bytes, so at least one name byte must follow it. Everything after the second
  // colon is kept, so "unicode:utf8:a:b" gives "a:b".
  if (libraryName.size() >= 14 && libraryName.rfind(kUnicodePrefix, 0) == 0) {
    const auto first = libraryName.find(':');
    const auto second = libraryName.find(':', first + 1);
    return libraryName.substr(second + 1);
  }
  return libraryName;
}

int OpenUnicodeIO(AVIOContext** io, const std::string& libraryName, int flags) {
  *io = nullptr;
  const std::string fileName = FromLibraryName(libraryName);
  int mode = O_RDONLY;
  // READ_WRITE is tested first because it also contains the WRITE bit.
  if ((flags & AVIO_FLAG_READ_WRITE) == AVIO_FLAG_READ_WRITE)
    mode = O_RDWR | O_CREAT | O_TRUNC;
  else if (flags & AVIO_FLAG_WRITE)
    mode = O_WRONLY | O_CREAT | O_TRUNC;
  // Reading does not wait for a writer to come to a named pipe: with none, it reads as empty.
  const int fd = ::open(fileName.c_str(), mode | O_CLOEXEC | (mode == O_RDONLY ? O_NONBLOCK : 0), 0666);
  if (fd < 0) return errno == ENOENT ? AVERROR(ENOENT) : AVERROR(errno);
  // Once the file is open, blocking is restored so that later reads wait for data instead of
  // failing with EAGAIN.
  if (mode == O_RDONLY) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
  auto* stream = new UnicodeStream{fd};
  // The write flag follows the WRITE bit; UnicodeWrite is passed even for reading.
  AVIOContext* context = buffer ? avio_alloc_context(buffer, kIOBufferSize, (flags & AVIO_FLAG_WRITE) ? 1 : 0, stream,
                                                     &UnicodeRead, &UnicodeWrite, &UnicodeSeek)
                                : nullptr;
  // No context owns the buffer, the descriptor or the stream yet, so all three are released here.
  if (!context) {
    av_free(buffer);
    ::close(fd);
    delete stream;
    return AVERROR(ENOMEM);
  }
  *io = context;
  return 0;
}

void CloseInputFormat(AVFormatContext*& context) {
  if (!context) return;
  // pb is taken before closing, because avformat_close_input frees the context but leaves a custom
  // pb open.
  AVIOContext* io = (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
  avformat_close_input(&context);
  // Only a stream of ours is freed here; a custom pb of any other kind is left to whoever made it.
  if (IsOurs(io)) FreeUnicodeIO(io);
}

void InputFormatCloser::operator()(AVFormatContext* context) const { CloseInputFormat(context); }

int OpenInputFormat(InputFormatPtr& result, const std::string& fileName, const AVInputFormat* format,
                    AVDictionary** options) {
  result.reset();
  const std::optional<std::string> libraryName = ToLibraryName(fileName);
  if (!libraryName) return AVERROR(ENAMETOOLONG);
  AVFormatContext* context = nullptr;
  // Named pipes are opened by our own reader, which does not wait for a writer.
  if (libraryName->rfind("unicode:", 0) != 0 && (IsLibraryUrl(fileName) || !IsNamedPipe(fileName))) {
    const int error = avformat_open_input(&context, libraryName->c_str(), format, options);
    if (error < 0) return error;
    result.reset(context);
    return 0;
  }
  AVIOContext* io = nullptr;
  int error = OpenUnicodeIO(&io, *libraryName, AVIO_FLAG_READ);
  if (error < 0) return error;
  context = avformat_alloc_context();
  if (!context) {
    FreeUnicodeIO(io);
    return AVERROR(ENOMEM);
  }
  context->pb = io;
  // Tells avformat_open_input to read from pb instead of opening the name itself.
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  // The plain name lets the libraries guess the format from its ending.
  error = avformat_open_input(&context, FromLibraryName(*libraryName).c_str(), format, options);
  if (error < 0) {  // the context is gone; our stream is not
    FreeUnicodeIO(io);
    return error;
  }
  result.reset(context);
  return 0;
}

int CloseOutputIO(AVIOContext*& io) {
  if (!io) return 0;
  if (IsOurs(io)) return FreeUnicodeIO(io);
  return avio_closep(&io);
}

void OutputIOCloser::operator()(AVIOContext* io) const { CloseOutputIO(io); }

int OpenOutputIO(OutputIOPtr& result, const std::string& fileName) {
  result.reset();
  const std::optional<std::string> libraryName = ToLibraryName(fileName);
  if (!libraryName) return AVERROR(ENAMETOOLONG);
  AVIOContext* io = nullptr;
  // Routed by prefix alone; named pipes get no special case when writing.
  const int error = libraryName->rfind("unicode:", 0) == 0 ? OpenUnicodeIO(&io, *libraryName, AVIO_FLAG_WRITE)
                                                            : avio_open(&io, libraryName->c_str(), AVIO_FLAG_WRITE);
  if (error < 0) return error;
  result.reset(io);
  return 0;
}

}  // namespace quadrel
