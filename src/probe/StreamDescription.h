#pragma once
// One stream's line of a file description.
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;

namespace quadrel {

// ", 25 fps", ", 29.97 fps", ", 90k tbn": a rate written with its tag.
std::string RateText(double rate, const char* tag);

// Microseconds as whole seconds and six digits of the rest ("3.500000"); a negative
// time keeps its sign ("-0.500000").
std::string SecondsText(int64_t microseconds);

// Appends the line of stream `index` and its metadata block.
void AppendStreamLines(std::vector<std::string>& lines, const AVFormatContext* context, unsigned index);

}  // namespace quadrel
