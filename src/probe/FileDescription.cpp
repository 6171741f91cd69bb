/*
 * Builds the text lines that describe an open container: name, format, size, duration, start time,
 * bit rate and creation stamp, then the container metadata, then each program with the streams it
 * lists, then every stream no program listed. Stream lines and metadata blocks come from the
 * StreamDescription and MetadataBlock helpers, and JoinLines turns the lines into one CR LF text.
 */
#include "probe/FileDescription.h"

#include <chrono>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/support/FFUtils.h"
#include "probe/ContainerTags.h"
#include "probe/MetadataBlock.h"
#include "probe/StreamDescription.h"

namespace quadrel {
namespace {

// "yyyy-mm-dd hh:nn:ss" of a date-time in days since 1899-12-30.
std::string DateTimeText(double dateTime) {
  using namespace std::chrono;
  // floor keeps the time of day positive before the epoch: -0.25 gives day -1 and a fraction of
  // 0.75, which reads 18:00:00.
  auto day = static_cast<int64_t>(std::floor(dateTime));
  auto seconds = std::llround((dateTime - static_cast<double>(day)) * 86400.0);
  // Rounding to whole seconds can reach 86400, as for a fraction of 0.999999999, which rolls over
  // to 00:00:00 of the next day.
  if (seconds >= 86400) {
    ++day;
    seconds -= 86400;
  }
  // Shifts days since 1899-12-30 to days since 1970-01-01, the epoch sys_days counts from.
  const year_month_day date{sys_days{days{day - 25569}}};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

std::vector<std::string> DescribeFile(const AVFormatContext* context, const std::string& fileName, int64_t fileSize) {
  std::vector<std::string> lines;
  const AVInputFormat* format = context->iformat;
  lines.push_back("File Name: " + fileName);
  lines.push_back(std::string("Format Name: ") + (format && format->name ? format->name : ""));
  lines.push_back(std::string("Format Long Name: ") + (format && format->long_name ? format->long_name : ""));
  lines.push_back("File Size: " + SizeText(fileSize));

  // A missing or negative duration prints N/A, while a missing or negative start time leaves its
  // line out.
  if (context->duration == AV_NOPTS_VALUE || context->duration < 0)
    lines.push_back("Duration: N/A");
  else
    lines.push_back("Duration: " + TimeText(context->duration));
  if (context->start_time != AV_NOPTS_VALUE && context->start_time >= 0)
    lines.push_back("StartTime: " + SecondsText(context->start_time));
  // The bit rate is cut to whole kilobits: 128999 b/s prints "128 kb/s".
  if (context->bit_rate < 1)
    lines.push_back("Bit Rate: N/A");
  else
    lines.push_back("Bit Rate: " + std::to_string(context->bit_rate / 1000) + " kb/s");
  if (const int64_t timeStamp = ContainerTimeStamp(context->metadata); timeStamp > 0)
    lines.push_back("Time Stamp: " + DateTimeText(UnixToDateTime(timeStamp)));

  AppendMetadataBlock(lines, context->metadata, "");

  // Marks streams printed under a program so the last loop adds only the rest; a stream listed by
  // two programs still prints under each.
  std::vector<bool> shown(context->nb_streams, false);
  for (unsigned p = 0; p < context->nb_programs; ++p) {
    const AVProgram* program = context->programs[p];
    lines.push_back("Program " + std::to_string(program->id) + " " +
                    MetadataValue(program->metadata, "provider_name", "N/A") + "@" +
                    MetadataValue(program->metadata, "name", "N/A"));
    AppendMetadataBlock(lines, program->metadata, "  ");
    for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
      const unsigned index = program->stream_index[s];
      // A program's stream index outside the stream array is skipped.
      if (index >= context->nb_streams) continue;
      AppendStreamLines(lines, context, index);
      shown[index] = true;
    }
  }
  for (unsigned index = 0; index < context->nb_streams; ++index) {
    if (!shown[index]) AppendStreamLines(lines, context, index);
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace quadrel
