#pragma once
// Reading option values stored as text: an integer is text that converts
// completely to a whole decimal number, a decimal one that converts completely to
// a number with or without a fraction.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quadrel {

std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace quadrel
