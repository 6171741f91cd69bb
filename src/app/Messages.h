#pragma once
// The one way every part of the program talks to the user in a modal box. The
// desktop program installs a message-box implementation; quadrel-cli keeps the
// default one, which writes to standard error; tests install their own to read
// the texts and give the answers.
#include <memory>
#include <string>

namespace quadrel {

enum class MessageKind {
  Plain,        // no icon, an Ok button
  Information,  // information icon, Ok
  Warning,      // warning icon, Ok
  Error,        // error icon, Ok
  Question,     // question icon, Yes and No
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows the box and waits; returns true only when a question is answered Yes.
  virtual bool Show(MessageKind kind, const std::string& text, const std::string& caption) = 0;
  // The short sound of a refused key.
  virtual void Beep() = 0;
};

// Writes "caption: text" to standard error; questions are answered No.
class StreamMessages final : public Messages {
 public:
  bool Show(MessageKind kind, const std::string& text, const std::string& caption) override;
  void Beep() override {}
};

// The process-wide service (a StreamMessages until another one is installed).
// Installing returns the previous one.
Messages& UserMessages();
std::shared_ptr<Messages> InstallMessages(std::shared_ptr<Messages> messages);

// Shortcuts: the caption defaults to "Warning" for warnings and to the
// application title for the others.
void ShowMessage(const std::string& text);  // plain box captioned with the application title
void ShowWarning(const std::string& text, const std::string& caption = "Warning");
void ShowError(const std::string& text, const std::string& caption);
void ShowInformation(const std::string& text, const std::string& caption);
bool AskQuestion(const std::string& text, const std::string& caption);
void Beep();

}  // namespace quadrel
