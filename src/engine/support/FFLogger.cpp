/*
 * Routes libavutil log output to a single TFFLogger. The installed C callback looks up the
 * registered logger under registryLock. LibraryLog formats each fragment with its context prefix
 * and joins fragments into whole lines per thread. Deliver then adds the thread's own prefix and
 * passes each line to the OnLog handler, on the main thread when that flag is set. Levels convert
 * between TLogLevel and library levels in steps of 8.
 */
#include "engine/support/FFLogger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <strings.h>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "engine/support/MainThread.h"

namespace quadrel {

namespace {

std::mutex registryLock;              // guards currentLogger and ownedLogger
TFFLogger* currentLogger = nullptr;
std::unique_ptr<TFFLogger> ownedLogger;  // the one made on first use

// Partial lines per thread, kept for the life of the program.
std::mutex partialLock;
std::map<uint32_t, std::string>& PartialLines() {
  // The map is allocated and never freed, so it is never destroyed, even while other threads log
  // during program exit.
  static auto* lines = new std::map<uint32_t, std::string>();
  return *lines;
}

// The prefix of the lines logged on this thread (LogLinePrefix).
thread_local std::string linePrefix;

void LibraryCallback(void* context, int level, const char* format, va_list values) {
  TFFLogger* logger = nullptr;
  {
    std::lock_guard<std::mutex> guard(registryLock);
    logger = currentLogger;
  }
  if (logger) logger->LibraryLog(context, level, format, values);
}

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// Level n maps to (n - 1) * 8, so level 4 gives 24, which FromLibraryLevel turns back into (24 >>
// 3) + 1 = 4.
int ToLibraryLevel(TLogLevel level) { return (static_cast<int>(level) - 1) * 8; }

TLogLevel FromLibraryLevel(int libraryLevel) {
  // Negative library levels are shifted up by 7 first: -8 becomes -1, which shifts to -1 and gives
  // level 0.
  int value = libraryLevel < 0 ? libraryLevel + 7 : libraryLevel;
  if (value < -8) return llQuiet;
  if (value >= 48) return llDebug;
  return static_cast<TLogLevel>((value >> 3) + 1);
}

int LibraryLevelFromText(const std::string& text) {
  static const struct {
    const char* name;
    int level;
  } kNames[] = {{"quiet", -8}, {"panic", 0}, {"fatal", 8}, {"error", 16},
                {"warning", 24}, {"info", 32}, {"verbose", 40}, {"debug", 48}};
  for (const auto& entry : kNames)
    if (strcasecmp(entry.name, text.c_str()) == 0) return entry.level;
  // Unknown names fall back to a decimal number, and text that is not a number gives 0.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Registers itself and starts at the library's current level; constructing a second logger while
// one is registered throws.
TFFLogger::TFFLogger() {
  std::lock_guard<std::mutex> guard(registryLock);
  if (currentLogger) throw std::logic_error("Allow creating only one instance of TFFLogger.");
  logLevel_ = FromLibraryLevel(av_log_get_level());
  currentLogger = this;
  // the libraries are linked, so they are there to log through us from now on
  av_log_set_callback(&LibraryCallback);
}

TFFLogger::~TFFLogger() {
  std::lock_guard<std::mutex> guard(registryLock);
  // The registration is cleared only when this object is the one registered.
  if (currentLogger == this) currentLogger = nullptr;
  // the callback stays installed and drops lines while no logger exists
}

// Checks, then serializes creation and checks again. registryLock is released around make_unique
// because the constructor takes it itself.
TFFLogger& TFFLogger::Instance() {
  {
    std::lock_guard<std::mutex> guard(registryLock);
    if (currentLogger) return *currentLogger;
  }
  // one thread makes it; the others find it made
  static std::mutex creationLock;
  std::lock_guard<std::mutex> creating(creationLock);
  {
    std::lock_guard<std::mutex> guard(registryLock);
    if (currentLogger) return *currentLogger;
  }
  auto logger = std::make_unique<TFFLogger>();
  logger->AttachToLibraries();
  std::lock_guard<std::mutex> guard(registryLock);
  ownedLogger = std::move(logger);
  return *ownedLogger;
}

void TFFLogger::AttachToLibraries() {
  av_log_set_callback(&LibraryCallback);
  av_log_set_level(ToLibraryLevel(LogLevel()));
}

TLogLevel TFFLogger::LogLevel() const {
  std::lock_guard<std::mutex> guard(lock_);
  return logLevel_;
}

void TFFLogger::SetLogLevel(TLogLevel level) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // An unchanged level returns before touching the library, and the library call is made outside
    // lock_.
    if (logLevel_ == level) return;
    logLevel_ = level;
  }
  av_log_set_level(ToLibraryLevel(level));
}

void TFFLogger::SetLogLevelText(const std::string& text) { SetLogLevel(FromLibraryLevel(LibraryLevelFromText(text))); }

bool TFFLogger::TriggerEventInMainThread() const {
  std::lock_guard<std::mutex> guard(lock_);
  return trigger_;
}

void TFFLogger::SetTriggerEventInMainThread(bool value) {
  std::lock_guard<std::mutex> guard(lock_);
  trigger_ = value;
}

TLogEvent TFFLogger::OnLog() const {
  std::lock_guard<std::mutex> guard(lock_);
  return onLog_;
}

void TFFLogger::SetOnLog(TLogEvent handler) {
  std::lock_guard<std::mutex> guard(lock_);
  onLog_ = std::move(handler);
}

void TFFLogger::Log(TLogLevel level, const std::string& message) {
  const TLogLevel current = LogLevel();
  // A message passes when the current level is at or above its level; llVerbose messages pass at
  // every level except llQuiet.
  if (current >= level || (level == llVerbose && current != llQuiet)) Deliver(CurrentThreadId(), level, message);
}

void TFFLogger::LogFormat(TLogLevel level, const char* format, ...) {
  char buffer[2048];
  va_list values;
  va_start(values, format);
  std::vsnprintf(buffer, sizeof buffer, format, values);
  va_end(values);
  Log(level, buffer);
}

void TFFLogger::LibraryLog(void* context, int libraryLevel, const char* format, va_list values) {
  // Fragments above the library's own level are dropped before any formatting.
  if (libraryLevel > av_log_get_level()) return;
  std::string prefix;
  if (context) {
    // A non-null context begins with an AVClass pointer. Its item name or class name, together
    // with the context address, form the prefix.
    const AVClass* avClass = *static_cast<AVClass**>(context);
    if (avClass) {
      const char* name = avClass->item_name ? avClass->item_name(context) : avClass->class_name;
      char buffer[256];
      std::snprintf(buffer, sizeof buffer, "[%s @ %p]", name ? name : "", context);
      prefix = buffer;
    }
  }
  char message[2048];
  va_list copy;
  va_copy(copy, values);
  std::vsnprintf(message, sizeof message, format, copy);
  va_end(copy);

  const uint32_t threadId = CurrentThreadId();
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(partialLock);
    std::string& text = PartialLines()[threadId];
    // The prefix goes only at the start of a line: fragments "abc" then "def\nxy" deliver "abcdef"
    // with the first fragment's prefix and keep "xy" for the next call.
    if (text.empty())
      text = prefix + message;
    else
      text += message;
    for (auto feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n')) {
      lines.push_back(text.substr(0, feed));
      text.erase(0, feed + 1);
    }
  }
  const TLogLevel level = FromLibraryLevel(libraryLevel);
  for (const auto& line : lines) Deliver(threadId, level, line);
}

void TFFLogger::Deliver(uint32_t threadId, TLogLevel level, const std::string& text) {
  const std::string message = linePrefix.empty() ? text : linePrefix + text;
  TLogEvent handler;
  bool trigger;
  {
    std::lock_guard<std::mutex> guard(lock_);
    handler = onLog_;
    trigger = trigger_;
  }
  if (!handler) return;
  if (trigger)
    RunInMainThread([&] { handler(this, threadId, level, message); });
  else
    handler(this, threadId, level, message);
}

// Swaps in this thread's prefix and restores the previous one on destruction, so prefixes nest.
LogLinePrefix::LogLinePrefix(std::string prefix) : previous_(std::exchange(linePrefix, std::move(prefix))) {}
LogLinePrefix::~LogLinePrefix() { linePrefix = std::move(previous_); }

void FFLog(TLogLevel level, const std::string& message) { TFFLogger::Instance().Log(level, message); }

}  // namespace quadrel
