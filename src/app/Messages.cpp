/*
 * Keeps one process-wide Messages service behind a mutex; every shortcut fetches the current
 * service, so one installed later is used by the very next message.
 */
#include "app/Messages.h"

#include <iostream>
#include <mutex>

#include "app/ApplicationTitle.h"

namespace quadrel {
namespace {

std::mutex& ServiceLock() {
  static std::mutex lock;
  return lock;
}

// Created on first use as a StreamMessages, so messages shown before any install go to standard
// error.
std::shared_ptr<Messages>& Service() {
  static std::shared_ptr<Messages> service = std::make_shared<StreamMessages>();
  return service;
}

// Returns a shared_ptr copy taken under the lock, so a service replaced by InstallMessages while a
// box is open stays alive until that Show returns.
std::shared_ptr<Messages> Current() {
  std::lock_guard<std::mutex> guard(ServiceLock());
  return Service();
}

}  // namespace

bool StreamMessages::Show(MessageKind, const std::string& text, const std::string& caption) {
  std::cerr << caption << ": " << text << '\n';
  return false;
}

Messages& UserMessages() { return *Current(); }

std::shared_ptr<Messages> InstallMessages(std::shared_ptr<Messages> messages) {
  std::lock_guard<std::mutex> guard(ServiceLock());
  auto previous = Service();
  // A null argument installs a fresh StreamMessages, so the service is never empty and Current
  // never hands out a null pointer.
  Service() = messages ? std::move(messages) : std::make_shared<StreamMessages>();
  return previous;
}

// Plain messages take the application title as caption, which start-up sets to the product title.
void ShowMessage(const std::string& text) { Current()->Show(MessageKind::Plain, text, ApplicationTitle()); }
void ShowWarning(const std::string& text, const std::string& caption) {
  Current()->Show(MessageKind::Warning, text, caption);
}
void ShowError(const std::string& text, const std::string& caption) {
  Current()->Show(MessageKind::Error, text, caption);
}
void ShowInformation(const std::string& text, const std::string& caption) {
  Current()->Show(MessageKind::Information, text, caption);
}
bool AskQuestion(const std::string& text, const std::string& caption) {
  return Current()->Show(MessageKind::Question, text, caption);
}
void Beep() { Current()->Beep(); }

}  // namespace quadrel
