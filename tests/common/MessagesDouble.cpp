/*
 * Swaps the installed Messages service for a recording one for the life of a MessagesDouble: the
 * constructor installs it and keeps what was there, the destructor puts that back. Show records
 * each box and takes a queued answer only for questions. One mutex guards the records, the queue
 * and the beep count.
 */
#include "common/MessagesDouble.h"

#include <mutex>

namespace quadrel::test {

struct MessagesDouble::Service final : Messages {
  std::mutex lock;
  std::vector<ShownMessage> shown;
  std::deque<bool> answers;
  int beeps = 0;

  bool Show(MessageKind kind, const std::string& text, const std::string& caption) override {
    std::lock_guard<std::mutex> guard(lock);
    shown.push_back({kind, text, caption});
    // Other kinds of box leave the queue alone, and a question with nothing queued answers false.
    if (kind != MessageKind::Question || answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Beep() override {
    std::lock_guard<std::mutex> guard(lock);
    ++beeps;
  }
};

MessagesDouble::MessagesDouble() : service_(std::make_shared<Service>()) { previous_ = InstallMessages(service_); }
MessagesDouble::~MessagesDouble() { InstallMessages(previous_); }

void MessagesDouble::AnswerNext(bool yes) {
  std::lock_guard<std::mutex> guard(service_->lock);
  service_->answers.push_back(yes);
}
const std::vector<ShownMessage>& MessagesDouble::Shown() const { return service_->shown; }
int MessagesDouble::Beeps() const { return service_->beeps; }
// Queued answers survive a Clear; only the records and the beep count are reset.
void MessagesDouble::Clear() {
  std::lock_guard<std::mutex> guard(service_->lock);
  service_->shown.clear();
  service_->beeps = 0;
}

}  // namespace quadrel::test
