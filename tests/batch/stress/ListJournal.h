#pragma once
// The journal of the kill test: before each write of the list file, the writer
// appends a fingerprint of the text to the journal; after a kill the file must
// hold one of the last two texts journalled (the last when its rename happened).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch/JobListFile.h"
#include "batch/JobListKeeper.h"

namespace quadrel::test {

inline std::string Fingerprint(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(hex) + ":" + std::to_string(text.size());
}

inline JobListWriter JournalledWriter(const std::string& journal) {
  return [journal](const std::string& file, const std::string& text) {
    const std::string line = Fingerprint(text) + "\n";
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    ::close(fd);
    return WriteFileAtomically(file, text);
  };
}

// The whole lines of the journal (a line cut by a kill has not been written yet).
inline std::vector<std::string> JournalLines(const std::string& journal) {
  std::ifstream in(journal, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(all.substr(start, end - start));
  return lines;
}

}  // namespace quadrel::test
