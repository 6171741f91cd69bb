#include "ui/MediaFiles.h"

#include <QStringList>
#include <string>
#include <vector>

#include "batch/MediaFolder.h"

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

}  // namespace

QString AddFilesDialogFilter() {
  // The toolkit reads the patterns from the last brackets; the caption keeps its own.
  std::vector<std::string> all;
  for (const std::string_view ending : MediaEndings()) all.emplace_back(ending);
  QStringList filters;
  filters << "All media files (" + Patterns(all) + ")";
  for (const MediaFilter& filter : Filters())
    filters << QString::fromUtf8(filter.caption) + " (" + Patterns(filter.extensions) + ")";
  return filters.join(";;");
}

}  // namespace quadrel
