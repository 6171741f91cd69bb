/*
 * Tests AddressUrl: https and mailto texts stay as given, local paths become file URLs with
 * spaces, "#" and "?" percent-encoded while a colon stays, and OpenAddress refuses empty text.
 */
#include "platform/qt/OpenAddress.h"

#include <gtest/gtest.h>

namespace quadrel::platform {
namespace {

TEST(OpenAddress, WebAddressesStayAddressesEverythingElseIsALocalPath) {
  struct Case {
    const char* text;
    const char* url;
  };
  const Case cases[] = {
      {"https://www.varnel-quadrel.example/help.html", "https://www.varnel-quadrel.example/help.html"},
      {"mailto:support@varnel-quadrel.example", "mailto:support@varnel-quadrel.example"},
      {"/home/u/corvexa", "file:///home/u/corvexa"},
      {"/home/u/my videos/#1?", "file:///home/u/my%20videos/%231%3F"},
      {"/tmp/a:b", "file:///tmp/a:b"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressUrl(c.text).toString(QUrl::FullyEncoded).toStdString(), c.url) << c.text;
  EXPECT_TRUE(AddressUrl("/home/u/my videos/#1?").isLocalFile());
  EXPECT_FALSE(OpenAddress(""));
}

}  // namespace
}  // namespace quadrel::platform
