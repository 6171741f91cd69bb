/*
 * Turns an engine failure text into user words by matching known phrases in it, else into the
 * system's message for an error number; any other text comes back as it was.
 */
#include "batch/ReasonInPlainWords.h"

#include <cstdlib>
#include <cstring>

namespace quadrel {

std::string ReasonInPlainWords(const std::string& text) {
  static const struct {
    const char* says;
    const char* means;
  } kReasons[] = {
      {"does not contain any stream",
       "the output would hold nothing: the source has no picture or sound this format can take; "
       "choose another format or check the trim"},
      {"Could not write header",
       "the output could not be started: this format cannot hold the source's streams with the stored "
       "options; try another format or check the format's settings"},
      {"At least one output file must be specified",
       "the output file could not be made: check that the output folder exists and can be written"},
      {"Invalid data found when processing input",
       "the source is damaged or not a media file this program reads"},
  };
  // Phrases are tried in table order, and the first one found anywhere in the text wins.
  for (const auto& r : kReasons)
    if (text.find(r.says) != std::string::npos) return r.means;
  // "Error number -21 occurred": the system's own words for the number.
  const auto at = text.find("Error number -");
  if (at != std::string::npos) {
    // 14 is the length of "Error number -", so atoi reads the digits after it, e.g. 21 from "Error
    // number -21 occurred"; only 1 to 199 goes to strerror.
    const int number = std::atoi(text.c_str() + at + 14);
    if (number > 0 && number < 200) return std::string(std::strerror(number)) + " (while writing the output)";
  }
  return text;
}

}  // namespace quadrel
