/*
 * Keeps one slot for each table entry, holding its dlopen handle and whether every listed symbol
 * was found. Load, Loaded and Unload take the lock and pick slots by kind bit. LoadOne and
 * UnloadOne expect the lock to be held already and write failures to lastError_. Once avutil
 * binds, the process's logger is attached to the libraries, and it is created at that point if it
 * did not exist yet.
 */
#include "engine/support/FFmpegLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "engine/support/FFLogger.h"
#include "platform/ExecutablePath.h"

namespace quadrel {

namespace {

std::string LastDlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

std::string DefaultLibraryFolder() { return platform::ExecutableDir() + "/LibAV"; }

std::string LibraryEntry::FileName() const {
  if (!fileName.empty()) return fileName;
  std::string name = "lib" + baseName + ".so";
  // Example: base "avcodec" with version 59 gives "libavcodec.so.59"; version -1 gives
  // "libavcodec.so".
  if (version >= 0) name += "." + std::to_string(version);
  return name;
}

TFFmpegLoader::TFFmpegLoader(std::vector<LibraryEntry> table) {
  for (auto& entry : table) slots_.push_back(Slot{std::move(entry)});
}

TFFmpegLoader::~TFFmpegLoader() {
  // Destruction closes every handle that is still open, whichever set loaded it.
  for (auto& slot : slots_) UnloadOne(slot);
}

TFFmpegLoader& TFFmpegLoader::Instance() {
  static TFFmpegLoader loader;
  return loader;
}

void TFFmpegLoader::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(lock_);
  folder_ = folder;
}

std::string TFFmpegLoader::Folder() const {
  std::lock_guard<std::mutex> guard(lock_);
  return folder_;
}

std::string TFFmpegLoader::LastErrorText() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastError_;
}

bool TFFmpegLoader::LoadOne(Slot& slot) {
  if (!slot.module) {
    const std::string file = slot.entry.FileName();
    const auto slash = file.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // A file name without a slash is looked for in folder_, with a slash added when it lacks one.
    // A name with a directory keeps that directory, and with an empty folder_ only the system
    // search path is used.
    if (directory.empty() && !folder_.empty()) directory = folder_.back() == '/' ? folder_ : folder_ + "/";
    std::error_code error;
    const std::string path = directory + name;
    // Error codes are ignored here: a failed check counts as not present, and dlopen then gets the
    // bare name.
    const bool inFolder = !directory.empty() && std::filesystem::exists(path, error) &&
                          !std::filesystem::is_directory(path, error);
    // A library in the folder is loaded by its path; its own dependencies are
    // resolved by soname, and the ones loaded before it (in table order) are reused.
    slot.module = dlopen(inFolder ? path.c_str() : name.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!slot.module) {
      // The text names the folder path even when the bare name was the one tried.
      lastError_ = "Load library " + path + " error: " + LastDlError();
      return false;
    }
  }
  if (!slot.bound) {
    bool complete = true;
    for (const auto& function : slot.entry.functions) {
      // dlerror is cleared first, so that LastDlError reports this lookup and not an earlier
      // failure.
      dlerror();
      if (!dlsym(slot.module, function.c_str())) {
        lastError_ = "Load function " + function + "@" + slot.entry.FileName() + " error: " + LastDlError();
        complete = false;
        break;
      }
    }
    for (const auto& variable : slot.entry.variables) {
      if (!complete) break;
      dlerror();
      if (!dlsym(slot.module, variable.c_str())) {
        lastError_ = "Load variable " + variable + "@" + slot.entry.FileName() + " error: " + LastDlError();
        complete = false;
      }
    }
    // After a partial check the library is closed again, so the slot is left neither open nor
    // bound.
    if (!complete) {
      UnloadOne(slot);
      return false;
    }
    slot.bound = true;
    // The libraries log through the process's logger from now on.
    if (slot.entry.kind == lkAVUtil) TFFLogger::Instance().AttachToLibraries();
  }
  return true;
}

void TFFmpegLoader::UnloadOne(Slot& slot) {
  slot.bound = false;
  if (slot.module) {
    dlclose(slot.module);
    slot.module = nullptr;
  }
}

bool TFFmpegLoader::Load(TLibrarySet set) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& slot : slots_) {
    // Kinds outside the set are skipped, and loading stops at the first failure.
    if (!(set & LibraryBit(slot.entry.kind))) continue;
    if (!LoadOne(slot)) {
      // Every slot of the set is unloaded, including slots bound by an earlier call, so a failed
      // Load leaves the whole set unloaded.
      for (auto& other : slots_)
        if (set & LibraryBit(other.entry.kind)) UnloadOne(other);
      return false;
    }
  }
  return true;
}

bool TFFmpegLoader::Loaded(TLibrarySet set) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& slot : slots_)
    if ((set & LibraryBit(slot.entry.kind)) && !slot.bound) return false;
  return true;
}

void TFFmpegLoader::Unload(TLibrarySet set) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& slot : slots_)
    if (set & LibraryBit(slot.entry.kind)) UnloadOne(slot);
}

}  // namespace quadrel
