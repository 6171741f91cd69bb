#pragma once
// A Messages service for tests: it records every box and answers questions
// from a queue (No when the queue is empty). Installed for the life of the object.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/Messages.h"

namespace quadrel::test {

struct ShownMessage {
  MessageKind kind;
  std::string text;
  std::string caption;
};

class MessagesDouble {
 public:
  MessagesDouble();
  ~MessagesDouble();
  MessagesDouble(const MessagesDouble&) = delete;
  MessagesDouble& operator=(const MessagesDouble&) = delete;

  // The answer to the next question (true = Yes).
  void AnswerNext(bool yes);
  const std::vector<ShownMessage>& Shown() const;
  int Beeps() const;
  void Clear();

 private:
  struct Service;
  std::shared_ptr<Service> service_;
  std::shared_ptr<Messages> previous_;
};

}  // namespace quadrel::test
