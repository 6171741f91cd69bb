/*
 * Replaces the media libraries' allocators with same-named C functions that forward to the real
 * ones, found with dlsym(RTLD_NEXT). Before forwarding, each asks FailNow whether to refuse the
 * request and return null instead. FailNow reads one process-wide FaultState. An AllocationFault
 * arms it with a count and an optional allocator name, and its destructor disarms it. Only
 * requests whose return address lies in the same loaded object as this code are counted, and of
 * those only the nth fails.
 */
#include "AllocationFault.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace quadrel::test {
namespace {

// Shared by every interposed allocator. Requests counts the matching requests made since arming,
// and hit records that the nth one was refused.
struct FaultState {
  std::atomic<bool> armed{false};
  std::atomic<int> requests{0};
  std::atomic<bool> hit{false};
  int nth = 0;
  std::string only;
};

// A function-local static is built on first call, so it is ready even for an allocation made
// before any AllocationFault exists.
FaultState& State() {
  static FaultState state;
  return state;
}

// Whether an address lies in this program (our code and the tests) rather than in a library.
bool InThisProgram(const void* address) {
  // Computed once: the load base of the object that holds this function, which is what "this
  // program" means here.
  static const void* const base = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&InThisProgram), &info);
    return info.dli_fbase;
  }();
  Dl_info info{};
  // dladdr returns 0 for an address in no loaded object, and such a caller counts as not ours.
  return dladdr(address, &info) && info.dli_fbase == base;
}

// The checks run in order: armed, name filter, caller. Only a request that passes all three
// increments the counter, and only the request that makes it equal nth fails. Later requests keep
// counting but are served. With an nth of 0 or less, nothing ever fails.
bool FailNow(const char* name, const void* caller) {
  FaultState& s = State();
  if (!s.armed.load()) return false;
  if (!s.only.empty() && s.only != name) return false;
  if (!InThisProgram(caller)) return false;
  if (++s.requests != s.nth) return false;
  s.hit = true;
  return true;
}

// RTLD_NEXT finds the next definition of the name after this object in lookup order, skipping the
// replacement that makes the call.
template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

AllocationFault::AllocationFault(int nth, std::string only) {
  FaultState& s = State();
  s.nth = nth;
  s.only = std::move(only);
  s.requests = 0;
  s.hit = false;
  // Armed is set last, so an allocator that sees it armed also sees the new nth, filter and zeroed
  // counters.
  s.armed = true;
}

AllocationFault::~AllocationFault() { State().armed = false; }
bool AllocationFault::Hit() const { return State().hit.load(); }
int AllocationFault::Requests() const { return State().requests.load(); }

}  // namespace quadrel::test

// The allocators, as this program sees them: a request from our code may be refused.
#define QUADREL_CALLER __builtin_return_address(0)

extern "C" void* av_malloc(size_t size) {
  // The real function is looked up once per allocator, on its first call.
  static const auto real = quadrel::test::Real<void* (*)(size_t)>("av_malloc");
  return quadrel::test::FailNow("av_malloc", QUADREL_CALLER) ? nullptr : real(size);
}

extern "C" void* av_mallocz(size_t size) {
  static const auto real = quadrel::test::Real<void* (*)(size_t)>("av_mallocz");
  return quadrel::test::FailNow("av_mallocz", QUADREL_CALLER) ? nullptr : real(size);
}

extern "C" void* av_malloc_array(size_t count, size_t size) {
  static const auto real = quadrel::test::Real<void* (*)(size_t, size_t)>("av_malloc_array");
  return quadrel::test::FailNow("av_malloc_array", QUADREL_CALLER) ? nullptr : real(count, size);
}

extern "C" void* av_calloc(size_t count, size_t size) {
  static const auto real = quadrel::test::Real<void* (*)(size_t, size_t)>("av_calloc");
  return quadrel::test::FailNow("av_calloc", QUADREL_CALLER) ? nullptr : real(count, size);
}

extern "C" char* av_strdup(const char* text) {
  static const auto real = quadrel::test::Real<char* (*)(const char*)>("av_strdup");
  return quadrel::test::FailNow("av_strdup", QUADREL_CALLER) ? nullptr : real(text);
}

extern "C" AVPacket* av_packet_alloc() {
  static const auto real = quadrel::test::Real<AVPacket* (*)()>("av_packet_alloc");
  return quadrel::test::FailNow("av_packet_alloc", QUADREL_CALLER) ? nullptr : real();
}

extern "C" AVFrame* av_frame_alloc() {
  static const auto real = quadrel::test::Real<AVFrame* (*)()>("av_frame_alloc");
  return quadrel::test::FailNow("av_frame_alloc", QUADREL_CALLER) ? nullptr : real();
}

extern "C" AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
  static const auto real = quadrel::test::Real<AVCodecContext* (*)(const AVCodec*)>("avcodec_alloc_context3");
  return quadrel::test::FailNow("avcodec_alloc_context3", QUADREL_CALLER) ? nullptr : real(codec);
}

extern "C" AVStream* avformat_new_stream(AVFormatContext* context, const AVCodec* codec) {
  static const auto real =
      quadrel::test::Real<AVStream* (*)(AVFormatContext*, const AVCodec*)>("avformat_new_stream");
  return quadrel::test::FailNow("avformat_new_stream", QUADREL_CALLER) ? nullptr : real(context, codec);
}

extern "C" int avformat_alloc_output_context2(AVFormatContext** context, const AVOutputFormat* format,
                                              const char* formatName, const char* fileName) {
  static const auto real =
      quadrel::test::Real<int (*)(AVFormatContext**, const AVOutputFormat*, const char*, const char*)>(
          "avformat_alloc_output_context2");
  // This allocator reports through its return code, so a refusal also nulls the out-parameter and
  // returns AVERROR(ENOMEM).
  if (quadrel::test::FailNow("avformat_alloc_output_context2", QUADREL_CALLER)) {
    *context = nullptr;
    return AVERROR(ENOMEM);
  }
  return real(context, format, formatName, fileName);
}
