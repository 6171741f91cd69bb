#pragma once
// An event property of a component: assigned like a std::function member
// (engine.OnProgress = handler; engine.OnProgress = nullptr) on the main thread,
// read by worker threads. A reader takes a snapshot of the handler, so detaching
// an event while a task runs is safe: a call in progress finishes with the handler
// it started with.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace quadrel {

template <class Signature>
class EventProperty {
 public:
  using Handler = std::function<Signature>;

  EventProperty() = default;
  EventProperty(const EventProperty&) = delete;
  EventProperty& operator=(const EventProperty&) = delete;

  EventProperty& operator=(Handler handler) {
    auto next = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(next);
    return *this;
  }
  EventProperty& operator=(std::nullptr_t) { return *this = Handler(); }

  explicit operator bool() const { return Get() != nullptr; }

  // The handler now assigned (null when none).
  std::shared_ptr<const Handler> Get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return handler_;
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<const Handler> handler_;  // guarded by lock_
};

}  // namespace quadrel
