#pragma once
// The format file (varnelquadrelformat.ini), read only: one section
// "formatInfo" + code per catalogue entry with the container name, the file
// extension, the lists of choices of every option and their default positions.
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "catalogue/FormatKeys.h"

namespace quadrel {

class FormatProfileStore {
 public:
  explicit FormatProfileStore(std::string formatFile);

  const TIniFile& Ini() const { return ini_; }

  std::string Container(int code) const;  // "Format", default "null"
  std::string FileExt(int code) const;    // "FileExt", default "mp4"
  // A list key as stored, default "null".
  std::string List(int code, const char* key) const;
  // A default list position, default 0.
  int DefaultPosition(int code, const char* positionKey) const;
  std::string Value(int code, const char* key, const std::string& def = "") const;

 private:
  TIniFile ini_;
};

// The user's value of key in code's section of the settings file. Where that
// file lacks it (a section or file that is missing or cannot be read) the value
// is the shipped settings file's, as a first start would store it, and def only
// when neither holds it: a damaged settings file never empties a format.
std::string StoredFormatValue(const TIniFile& settingsFile, int code, const std::string& key, const std::string& def);

// True when the list value names choices: not "null", and for the lists where
// an empty value means the same (encoders, audio bit rate, sample rate, channel,
// volume) not empty either.
bool ListApplies(const std::string& list, bool emptyMeansNull);
// True for the keys whose empty list means "null".
bool EmptyListMeansNull(const char* listKey);
// The items of a list separated by "," (no quoting); an empty text has none.
std::vector<std::string> SplitList(const std::string& list);

}  // namespace quadrel
