/*
 * Holds one process-wide title string, starting as kStartTitle, behind a mutex, so readers on any
 * thread get a whole copy and writers replace it whole.
 */
#include "app/ApplicationTitle.h"

#include <mutex>

namespace quadrel {
namespace {

struct Title {
  std::mutex lock;
  std::string text = kStartTitle;
};

Title& TheTitle() {
  static Title title;
  return title;
}

}  // namespace

std::string ApplicationTitle() {
  std::lock_guard<std::mutex> guard(TheTitle().lock);
  return TheTitle().text;
}

void SetApplicationTitle(const std::string& title) {
  std::lock_guard<std::mutex> guard(TheTitle().lock);
  TheTitle().text = title;
}

}  // namespace quadrel
