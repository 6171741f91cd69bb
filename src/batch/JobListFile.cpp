/*
 * Turns the saved job list to JSON text and back, writes it to disk atomically and loads it at
 * start-up. Every text field goes through PutText and GetText, so a name that is not valid UTF-8
 * is stored as hexadecimal and read back unchanged. Any read of a key is optional: a missing key
 * leaves the default of the field, so a file written with fewer keys still loads. Every parse or
 * type error ends in JobListFromJson's catch and yields nullopt, which LoadJobListFile takes as a
 * damaged file and renames aside.
 */
#include "batch/JobListFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quadrel {
namespace {

using nlohmann::json;
// The "kind" value a file must carry to be read as a job list.
constexpr const char* kFileKind = "varnel-quadrel job list";

// Texts go out as JSON strings; a file name that is not valid UTF-8 (possible on
// Linux) goes out as hexadecimal bytes under key + "Hex", so it comes back whole.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one, 1110xxxx
    // two, 11110xxx three; a stray continuation byte or 0xF8 and up gives -1 and fails.
    const int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Also fails when the sequence would run past the end, so a name cut in the middle of a
    // character goes out as hex.
    if (more < 0 || i + more >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

void PutText(json& j, const char* key, const std::string& value) {
  if (ValidUtf8(value)) {
    j[key] = value;
    return;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Two lowercase digits per byte, high half first: byte 0xFF becomes "ff".
  for (unsigned char c : value) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  j[std::string(key) + "Hex"] = hex;
}

std::string GetText(const json& j, const char* key) {
  // The plain key wins over the hex key; a text with neither key reads as empty.
  if (j.contains(key)) return j.at(key).get<std::string>();
  const std::string hexKey = std::string(key) + "Hex";
  if (!j.contains(hexKey)) return {};
  const std::string hex = j.at(hexKey).get<std::string>();
  // An odd length, or a pair that is not hexadecimal (std::stoi throws), aborts the whole load
  // through the catch in JobListFromJson.
  if (hex.size() % 2) throw std::runtime_error("odd hexadecimal text");
  std::string value;
  for (std::size_t i = 0; i < hex.size(); i += 2) value += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return value;
}

template <typename T>
void Get(const json& j, const char* key, T& value) {
  // Without the key the field keeps its default value; a value of the wrong JSON type throws.
  if (j.contains(key)) value = j.at(key).get<T>();
}

// A rectangle or a set of margins kept as four numbers, when the key is there.
void GetFour(const json& j, const char* key, const std::array<int32_t*, 4>& values) {
  if (!j.contains(key)) return;
  // The stored array must have exactly four numbers, otherwise get throws and the load fails.
  const auto numbers = j.at(key).get<std::array<int32_t, 4>>();
  for (std::size_t i = 0; i < values.size(); ++i) *values[i] = numbers[i];
}

json LayerToJson(const TWmRec& l) {
  json j;
  j["kind"] = l.Kind;
  PutText(j, "text", l.Text);
  PutText(j, "fontName", l.Font.Name);
  j["fontSize"] = l.Font.Size;
  j["fontStyle"] = l.Font.Style;
  j["fontColor"] = l.Font.Color;
  j["textRect"] = {l.TextLeft, l.TextTop, l.TextWidth, l.TextHeight};
  j["textOpacity"] = l.TextOpacity;
  j["backColor"] = l.BackColor;
  j["hasBackColor"] = l.HasBackColor;
  PutText(j, "imageFile", l.ImageFile);
  j["imageRect"] = {l.ImageLeft, l.ImageTop, l.ImageWidth, l.ImageHeight};
  j["imageOpacity"] = l.ImageOpacity;
  // Start and end are kept as one two-number array, read back together.
  j["seconds"] = {l.StartTime, l.EndTime};
  return j;
}

TWmRec LayerFromJson(const json& j) {
  TWmRec l;
  Get(j, "kind", l.Kind);
  l.Text = GetText(j, "text");
  // The font name is only overwritten when either form is there, so a layer without one keeps the
  // TWmRec default rather than an empty name.
  if (j.contains("fontName") || j.contains("fontNameHex")) l.Font.Name = GetText(j, "fontName");
  Get(j, "fontSize", l.Font.Size);
  Get(j, "fontStyle", l.Font.Style);
  Get(j, "fontColor", l.Font.Color);
  GetFour(j, "textRect", {&l.TextLeft, &l.TextTop, &l.TextWidth, &l.TextHeight});
  Get(j, "textOpacity", l.TextOpacity);
  Get(j, "backColor", l.BackColor);
  Get(j, "hasBackColor", l.HasBackColor);
  l.ImageFile = GetText(j, "imageFile");
  GetFour(j, "imageRect", {&l.ImageLeft, &l.ImageTop, &l.ImageWidth, &l.ImageHeight});
  Get(j, "imageOpacity", l.ImageOpacity);
  if (j.contains("seconds")) {
    const auto s = j.at("seconds").get<std::array<int32_t, 2>>();
    l.StartTime = s[0], l.EndTime = s[1];
  }
  return l;
}

json JobToJson(const SavedJob& job) {
  const TlvFilesRecord& r = job.Record;
  json j;
  j["checked"] = job.Checked;
  PutText(j, "source", r.SourceFile);
  PutText(j, "dest", r.DestFile);
  j["addIndex"] = r.AddIndex;
  j["durationSec"] = r.DurationSec;
  j["trimStart"] = r.TrimStart;
  j["trimDuration"] = r.TrimDuration;
  j["zoomMode"] = r.ZoomMode;
  // Order top, left, bottom, right; JobFromJson reads the four back in the same order.
  j["crop"] = {r.CropTop, r.CropLeft, r.CropBottom, r.CropRight};
  j["viewCrop"] = {r.ViewCropUp, r.ViewCropLeft, r.ViewCropDown, r.ViewCropRight};
  j["brightness"] = r.Brightness;
  j["contrast"] = r.Contrast;
  j["saturation"] = r.Saturation;
  j["exposure"] = r.Exposure;
  j["processText"] = r.ProcessText;
  j["processImage"] = r.ProcessImage;
  j["layers"] = json::array();
  for (const TWmRec& l : r.Layers) j["layers"].push_back(LayerToJson(l));
  PutText(j, "trimmedLength", job.TrimmedLength);
  PutText(j, "progress", job.Progress);
  json result;
  // The outcome goes out by name, not by number, and OutcomeFromName maps it back.
  result["outcome"] = OutcomeName(job.Result.Outcome);
  result["warnings"] = job.Result.Warnings;
  PutText(result, "reason", job.Result.Reason);
  result["outputSeconds"] = job.Result.OutputSeconds;
  // The output file sits inside "result" next to the outcome, and is read back only when a result
  // object is there.
  PutText(result, "output", job.OutputFile);
  j["result"] = result;
  return j;
}

SavedJob JobFromJson(const json& j) {
  SavedJob job;
  TlvFilesRecord& r = job.Record;
  Get(j, "checked", job.Checked);
  r.SourceFile = GetText(j, "source");
  // A job without its source cannot be a row (the source is its caption), so the whole file counts
  // as damaged.
  if (r.SourceFile.empty()) throw std::runtime_error("a job without a source");
  r.DestFile = GetText(j, "dest");
  Get(j, "addIndex", r.AddIndex);
  Get(j, "durationSec", r.DurationSec);
  Get(j, "trimStart", r.TrimStart);
  Get(j, "trimDuration", r.TrimDuration);
  Get(j, "zoomMode", r.ZoomMode);
  GetFour(j, "crop", {&r.CropTop, &r.CropLeft, &r.CropBottom, &r.CropRight});
  GetFour(j, "viewCrop", {&r.ViewCropUp, &r.ViewCropLeft, &r.ViewCropDown, &r.ViewCropRight});
  Get(j, "brightness", r.Brightness);
  Get(j, "contrast", r.Contrast);
  Get(j, "saturation", r.Saturation);
  Get(j, "exposure", r.Exposure);
  Get(j, "processText", r.ProcessText);
  Get(j, "processImage", r.ProcessImage);
  if (j.contains("layers"))
    for (const json& l : j.at("layers")) r.Layers.push_back(LayerFromJson(l));
  job.TrimmedLength = GetText(j, "trimmedLength");
  job.Progress = GetText(j, "progress");
  if (j.contains("result")) {
    const json& result = j.at("result");
    const std::string outcome = result.value("outcome", std::string());
    job.Result.Outcome = OutcomeFromName(outcome);
    // An empty or missing name gives None without error; only an unknown non-empty name fails the
    // load.
    if (job.Result.Outcome == JobOutcome::None && !outcome.empty())
      throw std::runtime_error("unknown result \"" + outcome + "\"");
    Get(result, "warnings", job.Result.Warnings);
    job.Result.Reason = GetText(result, "reason");
    Get(result, "outputSeconds", job.Result.OutputSeconds);
    job.OutputFile = GetText(result, "output");
  }
  return job;
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    // write may take fewer bytes than asked; the loop resumes after the part already written.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      // A write cut short by a signal is tried again instead of failing the save.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Comparing the JSON forms compares exactly the fields that are saved; anything the file does not
// hold, such as a layer's view pointer, plays no part.
bool SavedJob::operator==(const SavedJob& other) const { return JobToJson(*this) == JobToJson(other); }

std::string JobListToJson(const SavedJobList& list) {
  json j;
  j["kind"] = kFileKind;
  j["version"] = kJobListFileVersion;
  j["selected"] = list.Selected;
  j["jobs"] = json::array();
  for (const SavedJob& job : list.Jobs) j["jobs"].push_back(JobToJson(job));
  // One-space indent and UTF-8 as is; any invalid UTF-8 still left is replaced instead of making
  // dump throw.
  return j.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<SavedJobList> JobListFromJson(const std::string& text, std::string* error) {
  try {
    const json j = json::parse(text);
    // A JSON text of another kind, or one that is not an object, is rejected before any field is
    // read.
    if (!j.is_object() || j.value("kind", std::string()) != kFileKind) throw std::runtime_error("not a job list");
    // A missing "version" throws through at(); a version above the one this program writes is
    // refused, so a newer file is not misread.
    const int version = j.at("version").get<int>();
    if (version < 1 || version > kJobListFileVersion)
      throw std::runtime_error("version " + std::to_string(version) + " is not one this program reads");
    SavedJobList list;
    for (const json& job : j.at("jobs")) list.Jobs.push_back(JobFromJson(job));
    Get(j, "selected", list.Selected);
    // A selection out of range falls back to the first row, or -1 for no rows: a saved 5 with
    // three jobs gives 0.
    if (list.Selected < -1 || list.Selected >= static_cast<int>(list.Jobs.size())) list.Selected = list.Jobs.empty() ? -1 : 0;
    return list;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  const std::string fresh = path + ".new";
  // O_TRUNC overwrites any leftover ".new" of an earlier failed write.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The data must reach the disk before the rename, so the new name never points at a file that is
  // only partly written.
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  // A close failure also counts; on any failure the partial ".new" is removed and the old file
  // stays as it was.
  if (::close(fd) != 0 || !written || std::rename(fresh.c_str(), path.c_str()) != 0) {
    std::remove(fresh.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // Flushing the folder is best effort: a folder that cannot be opened or flushed still returns
  // true.
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // Success means the content is on the disk under path; the folder flush above may not have
  // happened.
  return true;
}

LoadedJobList LoadJobListFile(const std::string& path) {
  LoadedJobList loaded;
  std::error_code ec;
  // Removed before reading, so a write cut short earlier leaves no stray file next to the list.
  std::filesystem::remove(path + ".new", ec);
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file is an empty list that is not marked damaged.
  if (!in) return loaded;  // none yet
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  if (auto list = JobListFromJson(text.str())) {
    loaded.List = std::move(*list);
    return loaded;
  }
  loaded.Damaged = true;
  std::string aside = path + ".damaged";
  // Tries ".damaged", then ".damaged-1" and so on, stopping after 999 numbered names.
  for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = path + ".damaged-" + std::to_string(n);
  std::filesystem::rename(path, aside, ec);
  // A failed rename leaves SetAside empty, which DamagedListText reports as "could not be set
  // aside".
  if (!ec) loaded.SetAside = aside;
  return loaded;
}

// Empty text when the list was not damaged, so callers can show the message only when there is
// one.
std::string DamagedListText(const LoadedJobList& loaded) {
  if (!loaded.Damaged) return {};
  if (loaded.SetAside.empty())
    return "The saved job list could not be read, and it could not be set aside. The program starts with an empty list.";
  return "The saved job list could not be read. It was set aside as " + loaded.SetAside +
         ". The program starts with an empty list.";
}

}  // namespace quadrel
