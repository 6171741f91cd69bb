#pragma once
// The process-wide log collector. It receives the libraries' own log lines (through
// av_log_set_callback) and the engine's, probe's and player's messages, and hands
// each whole line to OnLog. Without an OnLog handler every message is dropped.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace quadrel {

enum TLogLevel { llQuiet, llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug };

class TFFLogger;
using TLogEvent = std::function<void(TFFLogger* sender, uint32_t threadId, TLogLevel level, const std::string& message)>;

// llQuiet -8, llPanic 0, ... llDebug 48.
int ToLibraryLevel(TLogLevel level);
TLogLevel FromLibraryLevel(int libraryLevel);
// "quiet" ... "debug" (any case) or a decimal number, in the libraries' scale.
int LibraryLevelFromText(const std::string& text);

class TFFLogger {
 public:
  // Registers itself as the process's logger and takes the libraries' current level.
  // A second logger fails with "Allow creating only one instance of TFFLogger."
  TFFLogger();
  ~TFFLogger();
  TFFLogger(const TFFLogger&) = delete;
  TFFLogger& operator=(const TFFLogger&) = delete;

  // The existing logger, or a new one (kept until the program ends) on first use.
  static TFFLogger& Instance();

  TLogLevel LogLevel() const;
  // Also sets the libraries' level to the matching library level.
  void SetLogLevel(TLogLevel level);
  // The "loglevel" option: a name or a number (Part of the option table).
  void SetLogLevelText(const std::string& text);

  bool TriggerEventInMainThread() const;
  void SetTriggerEventInMainThread(bool value);

  TLogEvent OnLog() const;
  void SetOnLog(TLogEvent handler);

  // An engine message of that level: delivered when LogLevel is at least the level,
  // and llVerbose ones whenever LogLevel is not llQuiet.
  void Log(TLogLevel level, const std::string& message);
  void LogFormat(TLogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // The libraries' log callback: collects pieces per thread and delivers whole lines.
  void LibraryLog(void* context, int libraryLevel, const char* format, va_list values);

  // Installs the callback into the libraries and sets their level from LogLevel.
  void AttachToLibraries();

 private:
  void Deliver(uint32_t threadId, TLogLevel level, const std::string& text);

  mutable std::mutex lock_;  // guards logLevel_, trigger_, onLog_
  TLogLevel logLevel_ = llInfo;
  bool trigger_ = true;
  TLogEvent onLog_;
};

// While it lives, every line logged on the constructing thread (the engine's own and
// the libraries') starts with prefix, so that lines of tasks running at once can be
// told apart. Scopes nest; the innermost prefix holds.
class LogLinePrefix {
 public:
  explicit LogLinePrefix(std::string prefix);
  ~LogLinePrefix();
  LogLinePrefix(const LogLinePrefix&) = delete;
  LogLinePrefix& operator=(const LogLinePrefix&) = delete;

 private:
  std::string previous_;
};

// Engine messages through the process's logger.
void FFLog(TLogLevel level, const std::string& message);

// The id of the calling thread as the log reports it.
uint32_t CurrentThreadId();

}  // namespace quadrel
