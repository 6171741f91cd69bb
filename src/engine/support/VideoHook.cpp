/*
 * Loads plug-in modules with dlopen and binds one configured instance to each VideoHook. Create
 * splits the command line and loads or reuses the module named by the first word. It then looks up
 * the entries and calls Configure with every word, the path included, as argv. The resulting
 * context goes to each Process call and finally to Release in the destructor. Modules stay in a
 * map that is never cleared, so the function pointers stay valid.
 */
#include "engine/support/VideoHook.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace quadrel {

namespace {

constexpr int kMaxWords = 254;

std::vector<std::string> SplitCommandLine(const std::string& line) {
  // Any "|" makes "|" the only separator, so "a.so|x y" gives "a.so" and "x y". Empty words
  // between repeated separators are dropped.
  const char separator = line.find('|') != std::string::npos ? '|' : ' ';
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= line.size() && static_cast<int>(words.size()) < kMaxWords) {
    const auto end = line.find(separator, start);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

// Modules loaded so far, by path; they stay loaded for the life of the process.
std::mutex modulesLock;
std::map<std::string, void*>& Modules() {
  // Never deleted, so the map survives the destruction of static objects.
  static auto* modules = new std::map<std::string, void*>();
  return *modules;
}

// Loads the module with its folder current and in front of PATH, so that a
// plug-in written to find its own files beside itself does.
void* LoadModule(const std::string& path) {
  // Serialises loads of the same path and the changes to the process-wide working directory and
  // PATH.
  std::lock_guard<std::mutex> guard(modulesLock);
  auto found = Modules().find(path);
  if (found != Modules().end()) return found->second;
  const std::filesystem::path file(path);
  const std::string directory = file.has_parent_path() ? file.parent_path().string() : std::string();
  std::error_code error;
  // Both the current directory and PATH are restored right after dlopen, whether or not the load
  // worked.
  const auto previousDirectory = std::filesystem::current_path(error);
  const char* oldPathValue = std::getenv("PATH");
  const std::string oldPath = oldPathValue ? oldPathValue : "";
  bool pathChanged = false;
  if (!directory.empty()) {
    std::filesystem::current_path(directory, error);
    // This is a substring test: the folder is put in front of PATH only when its text appears
    // nowhere in PATH.
    if (oldPath.find(directory) == std::string::npos) {
      setenv("PATH", (directory + ":" + oldPath).c_str(), 1);
      pathChanged = true;
    }
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The message is read at once, before any other call could replace it.
  const char* loadError = module ? nullptr : dlerror();
  if (!directory.empty()) std::filesystem::current_path(previousDirectory, error);
  if (pathChanged) {
    if (oldPathValue)
      setenv("PATH", oldPath.c_str(), 1);
    else
      unsetenv("PATH");
  }
  if (!module) {
    av_log(nullptr, AV_LOG_ERROR, "%s\n", loadError ? loadError : "cannot load module");
    return nullptr;
  }
  // Only successful loads are remembered; a path that failed is tried again next time.
  Modules()[path] = module;
  return module;
}

}  // namespace

std::unique_ptr<VideoHook> VideoHook::Create(const std::string& commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return nullptr;
  void* module = LoadModule(words[0]);
  if (!module) return nullptr;
  auto configure = reinterpret_cast<VideoHookConfigureFn>(dlsym(module, "Configure"));
  auto process = reinterpret_cast<VideoHookProcessFn>(dlsym(module, "Process"));
  auto release = reinterpret_cast<VideoHookReleaseFn>(dlsym(module, "Release"));
  // Process is required. Configure is required only when words follow the path, and Release is
  // optional.
  if (!process) {
    av_log(nullptr, AV_LOG_ERROR, "Failed to find Process entrypoint in %s\n", words[0].c_str());
    return nullptr;
  }
  if (!configure && words.size() > 1) {
    av_log(nullptr, AV_LOG_ERROR, "Failed to find Configure entrypoint in %s\n", words[0].c_str());
    return nullptr;
  }
  std::unique_ptr<VideoHook> hook(new VideoHook());
  hook->path_ = words[0];
  hook->process_ = process;
  hook->release_ = release;
  if (configure) {
    std::vector<char*> argv;
    // argv points into `words`, which outlives the Configure call; argv[0] is the module path.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (configure(&hook->context_, static_cast<int>(words.size()), argv.data()) != 0) {
      av_log(nullptr, AV_LOG_ERROR, "Failed to Configure %s\n", words[0].c_str());
      hook->release_ = nullptr;  // nothing was configured to release
      return nullptr;
    }
  }
  return hook;
}

VideoHook::~VideoHook() {
  // Null when the module has no Release entry or Configure failed.
  if (release_) release_(context_);
}

void VideoHook::Process(AVFrame* frame, int pixelFormat, int width, int height, int64_t pts) const {
  VideoHookPicture picture{};
  // Only the first four planes and line sizes are copied into the plug-in's picture.
  for (int i = 0; i < 4; ++i) {
    picture.data[i] = frame->data[i];
    picture.linesize[i] = frame->linesize[i];
  }
  process_(context_, &picture, pixelFormat, width, height, pts);
}

}  // namespace quadrel
