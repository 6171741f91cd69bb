#pragma once
// One INI file, opened for each access and closed again: nothing is cached, so a
// value written anywhere is seen by the next read everywhere. Section and key
// names match without regard to letter case. A missing, unreadable or damaged
// file reads as empty (every reader gets its default); keys that can be read
// keep their values. A write reads the whole file, changes the keys, writes a
// temporary file beside it and renames it over the old one, so the file's other
// keys are never lost and a failed write leaves the old file as it was. A file
// reached through a symbolic link stays behind its link. Values with line breaks
// are stored as multi-line values and read back whole.
#include <string>
#include <utility>
#include <vector>

namespace quadrel {

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal integer with an optional sign and surrounding blanks; anything else gives def.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // True when the integer value is not 0.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  bool SectionExists(const std::string& section) const;

  // Each returns false when the file could not be written (or could not be read
  // for the update, in which case it is left untouched).
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);
  bool WriteBool(const std::string& section, const std::string& key, bool value);
  // Several keys of one section in one update.
  bool WriteValues(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);

  // The integer rule of ReadInteger, for texts from elsewhere.
  static bool ParseInteger(const std::string& text, int& value);

  // When on, a failed write is told to the user (through Messages) once; after a
  // write that works, the next failure is told again.
  void SetReportFailedWrites(bool report) { reportFailedWrites_ = report; }

 private:
  std::string fileName_;
  bool reportFailedWrites_ = false;  // main thread only, like every settings write
  bool failureReported_ = false;
};

}  // namespace quadrel
