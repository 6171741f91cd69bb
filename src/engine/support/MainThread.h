#pragma once
// How core code reaches the main thread. The Qt application installs its own
// dispatcher; tests and quadrel-cli use the plain queue, which the main thread
// pumps while it waits. Every wait on the main thread keeps pumping, so handlers
// marshalled there cannot deadlock.
#include <chrono>
#include <functional>
#include <memory>

namespace quadrel {

class MainThreadDispatcher {
 public:
  virtual ~MainThreadDispatcher() = default;
  virtual bool IsMainThread() const = 0;
  // Queues fn to the main thread and waits until it has run; runs it at once on
  // the main thread. An exception thrown by fn reaches the caller.
  virtual void RunInMainThread(const std::function<void()>& fn) = 0;
  // Runs everything queued for the main thread (call on the main thread only).
  virtual void ProcessPendingMessages() = 0;
  // Waits up to maxWait for something to be queued, then runs what is queued.
  virtual void WaitAndProcessMessages(std::chrono::milliseconds maxWait) = 0;
};

// The plain queue. The main thread is the thread that created it.
class QueueMainThread final : public MainThreadDispatcher {
 public:
  QueueMainThread();
  ~QueueMainThread() override;
  bool IsMainThread() const override;
  void RunInMainThread(const std::function<void()>& fn) override;
  void ProcessPendingMessages() override;
  void WaitAndProcessMessages(std::chrono::milliseconds maxWait) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The process-wide dispatcher: a QueueMainThread made at program start unless
// another one has been installed. Installing returns the previous one.
MainThreadDispatcher& MainThread();
std::shared_ptr<MainThreadDispatcher> InstallMainThread(std::shared_ptr<MainThreadDispatcher> dispatcher);

inline bool IsMainThread() { return MainThread().IsMainThread(); }
inline void RunInMainThread(const std::function<void()>& fn) { MainThread().RunInMainThread(fn); }
inline void ProcessPendingMessages() { MainThread().ProcessPendingMessages(); }

}  // namespace quadrel
