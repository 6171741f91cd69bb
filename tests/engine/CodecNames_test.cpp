/*
 * Checks that FindNamedCodec resolves a codec name for a media type and direction, and the error
 * text it leaves when nothing fits.
 */
#include "engine/CodecNames.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(CodecNames, RetiredAndExperimentalNamesFindTodaysCodecs) {
  struct Case {
    const char* name;
    AVMediaType type;
    bool encoder;
    const char* found;  // nullptr: not found
    const char* error;
  };
  // The libfaac encoder maps to aac, and vorbis maps to libvorbis when encoding but to vorbis when
  // decoding. A video name asked for as audio fails with "Invalid encoder type".
  const Case cases[] = {
      {"libfaac", AVMEDIA_TYPE_AUDIO, true, "aac", ""},
      {"vorbis", AVMEDIA_TYPE_AUDIO, true, "libvorbis", ""},
      {"vorbis", AVMEDIA_TYPE_AUDIO, false, "vorbis", ""},
      {"mpeg4", AVMEDIA_TYPE_VIDEO, true, "mpeg4", ""},
      {"nonsense", AVMEDIA_TYPE_AUDIO, true, nullptr, "Unknown encoder 'nonsense'"},
      {"mpeg4", AVMEDIA_TYPE_AUDIO, true, nullptr, "Invalid encoder type 'mpeg4'"},
  };
  for (const Case& c : cases) {
    std::string error;
    const AVCodec* codec = FindNamedCodec(c.name, c.type, c.encoder, FF_COMPLIANCE_NORMAL, error);
    if (c.found) {
      ASSERT_NE(codec, nullptr) << c.name << ": " << error;
      EXPECT_STREQ(codec->name, c.found) << c.name;
    } else {
      EXPECT_EQ(codec, nullptr) << c.name;
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace quadrel
