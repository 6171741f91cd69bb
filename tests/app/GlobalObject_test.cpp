/*
 * These tests cover three pieces. TGlobalObject's setters ignore unusable values. BuildVersionText
 * formats version numbers, and the caption is built from the title and that text. TErrorReporter
 * turns a caught exception into one message whose kind depends on a classifier the caller
 * supplies. The reports are captured by MessagesDouble.
 */
#include "app/GlobalObject.h"

#include <gtest/gtest.h>

#include "app/ErrorReporter.h"
#include "common/MessagesDouble.h"

namespace quadrel {
namespace {

// The empty values and the three-character paths "/ab" and "c:\\" leave the earlier values in
// place. A website address that was never set stays empty.
TEST(GlobalObject, SettersIgnoreEmptyValuesAndShortPaths) {
  TGlobalObject global;
  global.SetSettingsFile("/cfg/varnelquadrelconverter.ini");
  global.SetFormatFile("/cfg/varnelquadrelformat.ini");
  global.SetProductTitle("Varnel Quadrel Converter");
  global.SetSettingsFile("");
  global.SetSettingsFile("/ab");
  global.SetFormatFile("c:\\");
  global.SetProductTitle("");
  global.SetWebSiteAddress("");
  EXPECT_EQ(global.SettingsFile(), "/cfg/varnelquadrelconverter.ini");
  EXPECT_EQ(global.FormatFile(), "/cfg/varnelquadrelformat.ini");
  EXPECT_EQ(global.ProductTitle(), "Varnel Quadrel Converter");
  EXPECT_EQ(global.WebSiteAddress(), "");
  global.SetFormatFile("/abc");  // four characters are enough
  EXPECT_EQ(global.FormatFile(), "/abc");
}

// The major number comes first, then a dot, then the other three numbers run together, with one
// space on each side: {10,2,13,4} gives " 10.2134 ". The running executable is expected to report
// 3.6.0.0.
TEST(GlobalObject, VersionTextAndCaption) {
  EXPECT_EQ(BuildVersionText({3, 6, 0, 0}), " 3.600 ");
  EXPECT_EQ(BuildVersionText({10, 2, 13, 4}), " 10.2134 ");
  EXPECT_EQ(BuildVersionText(platform::ExecutableVersion()), " 3.600 ");
  TGlobalObject global;
  global.SetProductTitle(kProductTitle);
  global.SetVersionText(BuildVersionText({3, 6, 0, 0}));
  EXPECT_EQ(global.Caption(), "Varnel Quadrel Converter 3.600 ");
}

struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An engine error becomes a Warning and anything else an Error. Texts ending in a letter or digit
// get a dot. Texts ending in '!', '.' or '-' are left as they are, and an empty text stays empty.
TEST(ErrorReporter, EngineErrorsAreWarningsOthersErrorsWithADotAdded) {
  struct Case {
    std::exception_ptr error;
    MessageKind kind;
    const char* text;
  };
  const Case cases[] = {
      {std::make_exception_ptr(EngineError("Could not open codec")), MessageKind::Warning, "Could not open codec."},
      {std::make_exception_ptr(std::runtime_error("Disk full!")), MessageKind::Error, "Disk full!"},
      {std::make_exception_ptr(std::runtime_error("Ends with a dot.")), MessageKind::Error, "Ends with a dot."},
      {std::make_exception_ptr(std::runtime_error("a-")), MessageKind::Error, "a-"},  // '-' sorts before '.'
      {std::make_exception_ptr(std::runtime_error("size 3")), MessageKind::Error, "size 3."},
      {std::make_exception_ptr(std::runtime_error("")), MessageKind::Error, ""},
  };
  test::MessagesDouble messages;
  // The classifier counts an exception as an engine error exactly when the dynamic_cast to
  // EngineError is non-null.
  const TErrorReporter reporter([](const std::exception& e) { return dynamic_cast<const EngineError*>(&e); });
  for (const Case& c : cases) {
    messages.Clear();
    reporter.Report(c.error);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].kind, c.kind);
    EXPECT_EQ(messages.Shown()[0].text, c.text);
  }
}

}  // namespace
}  // namespace quadrel
