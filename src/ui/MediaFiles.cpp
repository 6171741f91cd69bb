#include "ui/MediaFiles.h"

#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <set>

namespace quadrel {
namespace {

struct MediaFilter {
  const char* caption;  // shown as written
  std::vector<std::string> extensions;
};

// The first five are the product's own filters, word for word; the rest are the
// other kinds of file the converter reads.
const std::vector<MediaFilter>& Filters() {
  static const std::vector<MediaFilter> filters = {
      {"Windows Media files (*.wmv,*.asf)", {"wmv", "asf"}},
      {"Windows Media Audio files (*.wma)", {"wma"}},
      {"MPEG4 files (*.mp4)", {"mp4"}},
      {"Itunes Video files (*.m4v)", {"m4v"}},
      {"MPEG-4 Audio files (*.m4a)", {"m4a"}},
      {"AVI files (*.avi,*.divx,*.xvid)", {"avi", "divx", "xvid"}},
      {"MPEG files (*.mpg,*.mpeg,*.m2v,*.vob,*.ts,*.m2ts)", {"mpg", "mpeg", "m2v", "vob", "ts", "m2ts"}},
      {"QuickTime and mobile files (*.mov,*.3gp,*.3g2)", {"mov", "3gp", "3g2"}},
      {"Other video files (*.mkv,*.webm,*.flv,*.dv,*.ogv,*.rm,*.rmvb)",
       {"mkv", "webm", "flv", "dv", "ogv", "rm", "rmvb"}},
      {"Audio files (*.mp3,*.wav,*.ogg,*.aac,*.ac3,*.flac,*.mp2,*.aiff,*.au,*.amr)",
       {"mp3", "wav", "ogg", "aac", "ac3", "flac", "mp2", "aiff", "au", "amr"}},
  };
  return filters;
}

QString Patterns(const std::vector<std::string>& extensions) {
  QStringList patterns;
  for (const std::string& ext : extensions) patterns << "*." + QString::fromStdString(ext);
  return patterns.join(' ');
}

std::string LowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

const std::vector<std::string>& MediaExtensions() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> list;
    for (const MediaFilter& filter : Filters()) list.insert(list.end(), filter.extensions.begin(), filter.extensions.end());
    return list;
  }();
  return all;
}

QString AddFilesDialogFilter() {
  // The toolkit reads the patterns from the last brackets; the caption keeps its own.
  QStringList filters;
  filters << "All media files (" + Patterns(MediaExtensions()) + ")";
  for (const MediaFilter& filter : Filters())
    filters << QString::fromUtf8(filter.caption) + " (" + Patterns(filter.extensions) + ")";
  return filters.join(";;");
}

bool IsMediaFileName(const std::string& path) {
  const std::string ext = LowerExtension(std::filesystem::path(path));
  const auto& all = MediaExtensions();
  return !ext.empty() && std::find(all.begin(), all.end(), ext) != all.end();
}

std::vector<std::string> CollectDroppedFiles(const std::vector<std::string>& paths) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError) && IsMediaFileName(it->path().string())) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace quadrel
