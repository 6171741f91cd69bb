/*
 * Tests how file names reach the media libraries: ToLibraryName leaves plain names and library
 * URLs as they are and gives other names the "unicode:utf8:" prefix, FromLibraryName strips that
 * prefix again, and OpenInputFormat and OpenOutputIO open such names for reading and writing.
 * Failures come back as negative library codes.
 */
#include "engine/support/UnicodeProtocol.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "common/TestMedia.h"

namespace quadrel {
namespace {

TEST(UnicodeNameTest, NamesGetTheirLibraryForm) {
  EXPECT_EQ(ToLibraryName("/tmp/clip.avi"), "/tmp/clip.avi");
  EXPECT_EQ(ToLibraryName("/tmp/日本.avi"), "unicode:utf8:/tmp/日本.avi");
  EXPECT_EQ(ToLibraryName("http://host/ü.mp4"), "http://host/ü.mp4");  // a library URL passes unchanged
  EXPECT_EQ(ToLibraryName("unicode:utf8:/tmp/ü.avi"), "unicode:utf8:/tmp/ü.avi");
  EXPECT_EQ(FromLibraryName("unicode:utf8:/tmp/日本.avi"), "/tmp/日本.avi");
  EXPECT_EQ(FromLibraryName("/tmp/clip.avi"), "/tmp/clip.avi");
  // "c:/clip.avi" is not taken for an address.
  EXPECT_FALSE(IsLibraryUrl("c:/clip.avi"));
}

TEST(UnicodeNameTest, NamesWithAColonAreFilesUnlessTheyStartWithAnAddressWord) {
  const struct {
    const char* name;
    const char* libraryName;
  } cases[] = {
      {"clip:1.mp4", "unicode:utf8:clip:1.mp4"},
      {"c:/clip.avi", "unicode:utf8:c:/clip.avi"},
      {"a:b:c.avi", "unicode:utf8:a:b:c.avi"},
      {"clip.avi:", "unicode:utf8:clip.avi:"},
      {"/tmp/x:y.avi", "unicode:utf8:/tmp/x:y.avi"},
      {"-clip.avi", "-clip.avi"},
      {"my 'clip' \"1\".avi", "my 'clip' \"1\".avi"},
      {"http://host/clip.mp4", "http://host/clip.mp4"},
      {"rtp://host:1234", "rtp://host:1234"},
  };
  // Here only the two names that start with a scheme and "://" stay unchanged, every other name
  // with a colon gets the prefix, and each result converts back to the original.
  for (const auto& c : cases) {
    EXPECT_EQ(ToLibraryName(c.name), c.libraryName) << c.name;
    EXPECT_EQ(FromLibraryName(ToLibraryName(c.name).value()), c.name);
  }
}

TEST(UnicodeNameTest, AnOverlongNameIsRefusedNotTruncated) {
  // The name is five characters over the limit and is refused whole, with ENAMETOOLONG from both
  // openers, while a name of exactly kMaxLibraryNameLength characters is still accepted.
  const std::string longName = "/tmp/" + std::string(kMaxLibraryNameLength, 'a');
  EXPECT_FALSE(ToLibraryName(longName).has_value());
  InputFormatPtr input;
  EXPECT_EQ(OpenInputFormat(input, longName), AVERROR(ENAMETOOLONG));
  OutputIOPtr output;
  EXPECT_EQ(OpenOutputIO(output, longName), AVERROR(ENAMETOOLONG));
  EXPECT_TRUE(ToLibraryName("/" + std::string(kMaxLibraryNameLength - 1, 'a')).has_value());
}

TEST(UnicodeProtocolTest, OpensAFileWithNonLatinNameAndShowsTheSameName) {
  const std::string name = test::MediaFile("clip ünïcødé 日本.avi");
  InputFormatPtr input;
  ASSERT_EQ(OpenInputFormat(input, name), 0);
  ASSERT_EQ(avformat_find_stream_info(input.get(), nullptr), 0);
  EXPECT_GT(input->nb_streams, 0u);
  EXPECT_STREQ(input->iformat->name, "avi");  // guessed from the name's ending and content
  EXPECT_EQ(FromLibraryName(ToLibraryName(name).value()), name);
  AVPacket* packet = av_packet_alloc();
  int packets = 0;
  while (av_read_frame(input.get(), packet) >= 0) {
    ++packets;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // More than ten packets shows that the file is read on past its header through the protocol.
  EXPECT_GT(packets, 10);
  // seeking back to the start works through our stream
  EXPECT_GE(av_seek_frame(input.get(), -1, 0, AVSEEK_FLAG_BACKWARD), 0);
}

TEST(UnicodeProtocolTest, MissingFileGivesTheLibraryCode) {
  test::ScratchDir dir;
  InputFormatPtr input;
  // The name with non-Latin letters and the plain name both give ENOENT, and the failed open
  // leaves input null.
  EXPECT_EQ(OpenInputFormat(input, dir.File("nicht da ü.avi")), AVERROR(ENOENT));
  EXPECT_EQ(OpenInputFormat(input, dir.File("missing.avi")), AVERROR(ENOENT));
  EXPECT_EQ(input, nullptr);
}

TEST(UnicodeProtocolTest, WritesAFileWithNonLatinNameThatReadsBack) {
  test::ScratchDir dir;
  const std::string name = dir.File("выход ü.bin");
  {
    OutputIOPtr output;
    ASSERT_EQ(OpenOutputIO(output, name), 0);
    // 100000 bytes of i & 0xff are written and the first is then overwritten with 0x7f after a
    // seek, so the file must keep its length, show the seek, and end with 99999 & 0xff = 159.
    for (int i = 0; i < 100000; ++i) avio_w8(output.get(), i & 0xff);
    avio_seek(output.get(), 0, SEEK_SET);
    avio_w8(output.get(), 0x7f);
    // CloseOutputIO takes the raw pointer out of the owning handle, closes it and sets it to null.
    AVIOContext* io = output.release();
    EXPECT_EQ(CloseOutputIO(io), 0);
    EXPECT_EQ(io, nullptr);
  }
  std::ifstream in(std::filesystem::u8path(name), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(content.size(), 100000u);
  EXPECT_EQ(static_cast<unsigned char>(content[0]), 0x7f);
  EXPECT_EQ(static_cast<unsigned char>(content[99999]), 99999 & 0xff);
}

TEST(UnicodeProtocolTest, WritingIntoAMissingFolderFails) {
  test::ScratchDir dir;
  OutputIOPtr output;
  EXPECT_LT(OpenOutputIO(output, dir.File("no such folder/ü.bin")), 0);
  EXPECT_LT(OpenOutputIO(output, dir.File("no such folder/plain.bin")), 0);
}

TEST(UnicodeProtocolTest, ANamedPipeWithoutWriterFailsInsteadOfWaiting) {
  test::ScratchDir dir;
  for (const std::string name : {"pipe.avi", "pipe \u00e9t\u00e9.avi"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The open of a FIFO with no writer runs on another thread; if it has not returned after 10
    // seconds, a writer opens the pipe so that the test can end.
    auto opening = std::async(std::launch::async, [&] {
      InputFormatPtr input;
      return OpenInputFormat(input, path, nullptr, nullptr);
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits for a writer";
      std::ofstream writer(path);  // lets it go, so the test ends
    }
    EXPECT_LT(opening.get(), 0);
  }
}

}  // namespace
}  // namespace quadrel
