/*
 * Measures UTF-8 text in terminal columns, weighing each code point as zero, one or two, and cuts
 * the text to a width ending in "...".
 */
#include "batch/TerminalText.h"

namespace quadrel {

namespace {

// The code point starting at text[i] and its length in bytes (a stray byte is one
// character of its own).
char32_t DecodeAt(const std::string& text, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the sequence length; a lead byte whose sequence would run
  // past the end counts as a single byte.
  length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + length > text.size()) length = 1;
  if (length == 1) return c;
  // 0x7F >> length keeps the payload bits of the lead byte, and each following byte adds its low
  // six: C3 A9 gives 0xE9.
  char32_t code = c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return code;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsCombining(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || c == 0x200B; }

std::size_t CharWidth(char32_t c) { return IsCombining(c) ? 0 : IsWide(c) ? 2 : 1; }

}  // namespace

std::size_t TerminalWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0, length = 0; i < utf8.size(); i += length) width += CharWidth(DecodeAt(utf8, i, length));
  return width;
}

std::string FitText(const std::string& utf8, std::size_t columns) {
  if (TerminalWidth(utf8) <= columns) return utf8;
  if (columns < 4) return std::string(columns, '.');
  std::string kept;
  std::size_t width = 0;
  for (std::size_t i = 0, length = 0; i < utf8.size(); i += length) {
    const std::size_t w = CharWidth(DecodeAt(utf8, i, length));
    // Three columns are kept for "...": with 10 columns a 12-column text keeps 7, and a wide
    // character that would pass 7 ends the cut one column short.
    if (width + w > columns - 3) break;
    kept.append(utf8, i, length);
    width += w;
  }
  return kept + "...";
}

}  // namespace quadrel
