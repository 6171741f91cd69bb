/*
 * Checks ParseInteger and ParseDecimal against one shared table. Both accept an optional sign,
 * digits and surrounding spaces, and ParseDecimal also accepts one point with digits on either
 * side. Both refuse empty or sign-only text, exponents, hex, separators, trailing letters and
 * special values.
 */
#include "catalogue/NumberRule.h"

#include <gtest/gtest.h>

#include <optional>

namespace quadrel {
namespace {

TEST(NumberRule, IntegersAndDecimals) {
  const struct {
    const char* text;
    std::optional<int64_t> integer;
    std::optional<double> decimal;
  } cases[] = {
      {"128", 128, 128.0},       {"+7", 7, 7.0},           {"-3", -3, -3.0},         {" 96 ", 96, 96.0},
      {"112.5", {}, 112.5},      {".5", {}, 0.5},          {"5.", {}, 5.0},          {"0", 0, 0.0},
      {"", {}, {}},              {" ", {}, {}},            {"+", {}, {}},            {"-", {}, {}},
      {".", {}, {}},             {"1.2.3", {}, {}},        {"nan", {}, {}},          {"inf", {}, {}},
      {"-inf", {}, {}},          {"1e3", {}, {}},          {"0x10", {}, {}},         {"1,000", {}, {}},
      {"+-1", {}, {}},           {"9k", {}, {}},           {"9223372036854775808", {}, 9223372036854775808.0},
  };
  for (const auto& c : cases) {
    // The last row is one past the int64_t maximum, so only ParseDecimal accepts it.
    EXPECT_EQ(ParseInteger(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_EQ(ParseDecimal(c.text), c.decimal) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quadrel
