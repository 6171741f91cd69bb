#include "app/IniFile.h"

// Plain byte strings: no wide-character conversion is needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // the templates are instantiated in this file only
#include <SimpleIni.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <charconv>
#include <climits>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Messages.h"
#include "engine/support/FFUtils.h"
#include "platform/Folders.h"

namespace quadrel {
namespace {

// CSimpleIniA matches section and key names without regard to letter case
// (CSimpleIniCaseA is the case-sensitive one).

enum class LoadResult { Loaded, Missing, Unreadable };

// Reads the whole file into ini. A missing file is an empty one.
LoadResult Load(const std::string& fileName, CSimpleIniA& ini) {
  // A key the file holds more than once reads as its first value, the way the
  // system's own INI reader answers; a write replaces all of them by one.
  ini.SetMultiKey(true);
  // Values with line breaks (a folder name may hold one) are kept between
  // "<<<END_OF_TEXT" and "END_OF_TEXT" lines instead of breaking the file.
  ini.SetMultiLine(true);
  struct stat info {};
  if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return LoadResult::Unreadable;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    return stat(fileName.c_str(), &info) != 0 && errno == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return LoadResult::Unreadable;
  // A damaged file still yields the lines that can be parsed.
  ini.LoadData(text.str());
  return LoadResult::Loaded;
}

std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// The file a name stands for: a symbolic link is followed (also one whose file is
// still missing), so that a write replaces the linked file and keeps the link.
std::string LinkedFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path path = fileName;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.string();
}

bool ReplaceFile(const std::string& linkOrFile, const std::string& content) {
  const std::string fileName = LinkedFile(linkOrFile);
  const std::string temp = platform::MakeTempFile(FolderOf(fileName), ".ini-");
  if (temp.empty()) return false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) {
      unlink(temp.c_str());
      return false;
    }
  }
  struct stat info {};
  if (stat(fileName.c_str(), &info) == 0) chmod(temp.c_str(), info.st_mode & 07777);
  else chmod(temp.c_str(), 0644);
  if (rename(temp.c_str(), fileName.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

bool TIniFile::ParseInteger(const std::string& text, int& value) {
  std::string trimmed = TrimText(text);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.erase(0, 1);
  if (trimmed.empty()) return false;
  long long parsed = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [ptr, error] = std::from_chars(trimmed.data(), end, parsed);
  if (error != std::errc() || ptr != end || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  CSimpleIniA ini;
  Load(fileName_, ini);
  const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return value ? value : def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int value = def;
  return ParseInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  CSimpleIniA ini;
  Load(fileName_, ini);
  return ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

bool TIniFile::SectionExists(const std::string& section) const {
  CSimpleIniA ini;
  Load(fileName_, ini);
  return ini.GetSectionSize(section.c_str()) >= 0;
}

bool TIniFile::WriteValues(const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
  CSimpleIniA ini;
  if (Load(fileName_, ini) == LoadResult::Unreadable) return false;
  ini.SetSpaces(false);  // key=value, the way the files are shipped
  for (const auto& [key, value] : values) {
    ini.SetValue(section.c_str(), key.c_str(), value.c_str(), nullptr, true);
  }
  std::string content;
  const bool written = ini.Save(content) >= 0 && ReplaceFile(fileName_, content);
  if (reportFailedWrites_) {
    // Told once; a later write that works makes the next failure worth telling again.
    if (!written && !failureReported_) {
      failureReported_ = true;
      ShowWarning("The settings could not be saved to \"" + fileName_ + "\".");
    }
    if (written) failureReported_ = false;
  }
  return written;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  return WriteValues(section, {{key, value}});
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

}  // namespace quadrel
