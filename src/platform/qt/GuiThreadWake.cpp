/*
 * Wraps an eventfd in a QSocketNotifier. Wake adds one to the counter from any thread; on the GUI
 * thread the notifier drains it with a single read and calls onWake, so many wakes fold into one
 * call.
 */
#include "platform/qt/GuiThreadWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quadrel::platform {

GuiThreadWake::GuiThreadWake(std::function<void()> onWake)
    : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), onWake_(std::move(onWake)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    // Reading first: a Wake after this read wakes the thread again.
    uint64_t count = 0;
    while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    onWake_();
  });
}

GuiThreadWake::~GuiThreadWake() {
  // The notifier goes first, so it never watches a closed or reused descriptor.
  notifier_.reset();
  close(fd_);
}

void GuiThreadWake::Wake() {
  const uint64_t one = 1;
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace quadrel::platform
