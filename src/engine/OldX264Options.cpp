/*
 * Maps old x264 option spellings to the libx264 encoder's current ones, giving back zero, one or
 * more name/value pairs for the caller to set. Signed flag strings such as "+a-b" are split into
 * words. Partition words become a comma list, and the x264 bits of "flags2" become separate
 * switches; unmatched bits stay in a remaining "flags2".
 */
#include "engine/OldX264Options.h"


namespace quadrel {

namespace {

// x264 bits of the old "flags2" and the libx264 switch each became.
struct FlagRename {
  const char* bit;
  const char* option;
  const char* on;
  const char* off;
};
constexpr FlagRename kFlags2Renames[] = {
    {"wpred", "weightb", "1", "0"},       {"dct8x8", "8x8dct", "1", "0"},
    {"mixed_refs", "mixed-refs", "1", "0"}, {"fastpskip", "fast-pskip", "1", "0"},
    {"mbtree", "mbtree", "1", "0"},       {"bpyramid", "b-pyramid", "normal", "none"},
    {"aud", "aud", "1", "0"},             {"psy", "psy", "1", "0"},
    {"ssim", "ssim", "1", "0"},           {"intra_refresh", "intra-refresh", "1", "0"},
};

// Splits "+a-b+c" (or "a") into signed words.
std::vector<std::pair<char, std::string>> SignedWords(const std::string& value) {
  std::vector<std::pair<char, std::string>> words;
  // A value without a leading sign counts as "+". "+a-b+c" gives (+,a), (-,b), (+,c), and empty
  // words from doubled signs are dropped.
  char sign = '+';
  std::string word;
  for (char c : value) {
    if (c == '+' || c == '-') {
      if (!word.empty()) words.emplace_back(sign, word);
      word.clear();
      sign = c;
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.emplace_back(sign, word);
  return words;
}

std::vector<std::pair<std::string, std::string>> MapPartitions(const std::string& value) {
  // A value without a leading sign is taken to be in the new comma form already and passes
  // through.
  if (value.empty() || (value[0] != '+' && value[0] != '-')) return {{"partitions", value}};
  static const std::pair<const char*, const char*> kParts[] = {
      {"parti4x4", "i4x4"}, {"parti8x8", "i8x8"}, {"partp4x4", "p4x4"}, {"partp8x8", "p8x8"}, {"partb8x8", "b8x8"}};
  std::string list;
  for (const auto& [sign, word] : SignedWords(value)) {
    // Minus words are dropped because only switched-on partitions are listed: "+parti4x4-partp8x8"
    // gives "i4x4", and a value with no plus word gives "none".
    if (sign != '+') continue;
    for (const auto& [old, current] : kParts)
      if (word == old) list += (list.empty() ? "" : ",") + std::string(current);
  }
  return {{"partitions", list.empty() ? "none" : list}};
}

std::vector<std::pair<std::string, std::string>> MapFlags2(const std::string& value) {
  std::vector<std::pair<std::string, std::string>> result;
  std::string rest;
  for (const auto& [sign, word] : SignedWords(value)) {
    bool mapped = false;
    for (const auto& rename : kFlags2Renames) {
      if (word == rename.bit) {
        result.emplace_back(rename.option, sign == '-' ? rename.off : rename.on);
        mapped = true;
      }
    }
    // Unmapped bits keep their sign and go on in "flags2": "+psy+foo" gives flags2=+foo followed
    // by psy=1; an empty value gives an empty list.
    if (!mapped) rest += sign + word;
  }
  if (!rest.empty()) result.insert(result.begin(), {"flags2", rest});
  return result;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CurrentX264Options(const std::string& name, const std::string& value) {
  if (name == "directpred") {
    static const char* kModes[] = {"none", "spatial", "temporal", "auto"};
    // Digits 0 to 3 index the mode names; any other value passes through unchanged.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') return {{"direct-pred", kModes[value[0] - '0']}};
    return {{"direct-pred", value}};
  }
  if (name == "cqp") return {{"qp", value}};
  if (name == "partitions") return MapPartitions(value);
  if (name == "flags2") return MapFlags2(value);
  if (name == "bframebias") return {{"b-bias", value}};
  if (name == "me_method" && value == "epzs") return {{"me_method", "dia"}};
  if (name == "me_method" && value == "full") return {{"me_method", "esa"}};
  return {{name, value}};
}

}  // namespace quadrel
