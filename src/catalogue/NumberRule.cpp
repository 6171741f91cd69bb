/*
 * Parses typed numbers only after a strict shape check: blanks trimmed, one optional sign, digits
 * and, for decimals, at most one point. Shaped checks the form and std::from_chars converts, so
 * the result does not depend on the locale, and any character left unread counts as a failure.
 */
#include "catalogue/NumberRule.h"

#include <charconv>
#include <cmath>

namespace quadrel {
namespace {

std::string_view Trimmed(std::string_view text) {
  // Only spaces and tabs are trimmed; an all-blank text becomes empty and then fails the digit
  // count.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without blanks and a leading "+", when it has the shape of the rule.
std::optional<std::string_view> Shaped(std::string_view text, bool allowPoint) {
  text = Trimmed(text);
  // One sign at most; from_chars reads a "-" but not a "+".
  std::string_view body = text;
  // A "+" is dropped from the returned text; a "-" is kept in it but skipped for the shape check,
  // because from_chars reads a minus and not a plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    body = text;
  } else if (!text.empty() && text.front() == '-') {
    body.remove_prefix(1);
  }
  int digits = 0;
  int points = 0;
  for (const char c : body) {
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.' && allowPoint && points == 0) {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign or "." has no digits and is refused.
  if (digits == 0) return std::nullopt;
  return text;
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text) {
  const auto shaped = Shaped(text, false);
  if (!shaped) return std::nullopt;
  int64_t value = 0;
  const char* end = shaped->data() + shaped->size();
  const auto [ptr, error] = std::from_chars(shaped->data(), end, value);
  // Example: " +42 " is shaped to "42" and gives 42.
  if (error != std::errc() || ptr != end) return std::nullopt;  // beyond 64 bits
  return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
  const auto shaped = Shaped(text, true);
  if (!shaped) return std::nullopt;
  double value = 0;
  const char* end = shaped->data() + shaped->size();
  // The shape check already refuses exponents; "-3.5" gives -3.5 and ".5" gives 0.5.
  const auto [ptr, error] = std::from_chars(shaped->data(), end, value, std::chars_format::fixed);
  // A conversion error or a value beyond double's range is refused.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace quadrel
