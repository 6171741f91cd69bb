// The two INI files shipped in data/: complete, consistent with each other and
// made only of names this FFmpeg knows.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>

#include "app/SettingsStore.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/FormatOptions.h"
#include "catalogue/OptionVocabulary.h"
#include "common/TestMedia.h"

namespace quadrel {
namespace {

using namespace format_key;

// QUADREL_SHIPPED_DATA_DIR is set at build time; both files are read once at start-up and the
// tests below only read them.
const std::string kData = QUADREL_SHIPPED_DATA_DIR;
const FormatProfileStore kProfiles(kData + "/varnelquadrelformat.ini");
const SettingsStore kShipped(kData + "/varnelquadrelconverter.ini");

TEST(ShippedFiles, EveryEntryHasAProfileWithAKnownContainerAndExtension) {
  for (const TCatalogueEntry& entry : CatalogueEntries()) {
    SCOPED_TRACE(entry.text);
    // ASSERT ends the whole test at the first entry with no section, instead of going on to the
    // remaining entries.
    ASSERT_TRUE(kProfiles.Ini().SectionExists(FormatSection(entry.code)));
    const std::string container = kProfiles.Container(entry.code);
    EXPECT_NE(av_guess_format(container.c_str(), nullptr, nullptr), nullptr) << container;
    const std::string ext = kProfiles.FileExt(entry.code);
    // The entry's text must contain the extension as "(*.ext)", e.g. "(*.mpg)" in "MPEG-1 Video
    // (*.mpg)", and libavformat must also guess a format from a file named x.ext.
    EXPECT_NE(entry.text.find("(*." + ext + ")"), std::string::npos);
    EXPECT_NE(av_guess_format(nullptr, ("x." + ext).c_str(), nullptr), nullptr) << ext;
  }
}

TEST(ShippedFiles, EveryOfferedEncoderExistsInThisFFmpeg) {
  for (const TCatalogueEntry& entry : CatalogueEntries()) {
    SCOPED_TRACE(entry.text);
    for (const char* key : {kVideoEncoder, kAudioEncoder}) {
      const std::string list = kProfiles.List(entry.code, key);
      // Lists that ListApplies rejects are skipped; each remaining item is first mapped to an
      // FFmpeg encoder name, and an item with no mapping fails the test.
      if (!ListApplies(list, true)) continue;
      for (const std::string& item : SplitList(list)) {
        // Compares pointers, not text, which works because key is always one of the two constants
        // from the braced list.
        const auto name = key == kVideoEncoder ? VideoEncoderValue(item) : AudioEncoderValue(item);
        ASSERT_TRUE(name.has_value()) << item;
        EXPECT_NE(avcodec_find_encoder_by_name(name->c_str()), nullptr) << *name;
      }
    }
    for (const char* key : {kParaVideoEncoder, kParaAudioEncoder}) {
      // The shipped settings may hold no encoder for a section; an empty name is not checked.
      const std::string name = kShipped.Ini().ReadString(FormatSection(entry.code), key, "");
      if (!name.empty()) EXPECT_NE(avcodec_find_encoder_by_name(name.c_str()), nullptr) << name;
    }
  }
}

TEST(ShippedFiles, DigitalVideoEntriesUseTheStandardSizesAndRates) {
  EXPECT_EQ(kProfiles.List(208, kVideoSize), "720x480");
  EXPECT_EQ(kProfiles.List(208, kFrameRate), "29.97");
  EXPECT_EQ(kProfiles.List(209, kVideoSize), "720x576");
  EXPECT_EQ(kProfiles.List(209, kFrameRate), "25");
  // Entries 200 and 201 may offer several rates, and each of them must be one of the eight listed
  // values.
  for (int code : {200, 201}) {
    for (const std::string& rate : SplitList(kProfiles.List(code, kFrameRate))) {
      EXPECT_TRUE(rate == "23.976" || rate == "24" || rate == "25" || rate == "29.97" || rate == "30" ||
                  rate == "50" || rate == "59.94" || rate == "60")
          << code << " " << rate;
    }
  }
}

// The shipped settings hold, for every entry, what Default then Ok stores, and
// name a real current format.
TEST(ShippedFiles, SettingsAreTheDefaultsOfEveryEntry) {
  const auto current = FindEntryByText(kShipped.FormatName());
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->code, kShipped.FormatCode());

  // A fresh store in a scratch folder starts empty, so every value compared below is one the
  // options code wrote itself.
  test::ScratchDir dir;
  SettingsStore fresh(dir.File("fresh.ini"));
  for (const TCatalogueEntry& entry : CatalogueEntries()) {
    SCOPED_TRACE(entry.text);
    TFormatOptions options(fresh, kProfiles);
    // Each entry is loaded, reset to its defaults and stored in this order before its keys are
    // compared.
    options.Load(entry.code);
    options.Default(entry.code);
    options.Store(entry.code);
    const std::string section = FormatSection(entry.code);
    for (const char* key : {kIVideoSize, kIVideoBitRate, kIFrameRate, kIVideoEncoder, kIAudioBitRate, kISampleRate,
                            kIChannel, kIVolume, kIAudioEncoder, kParaVideoSize, kParaVideoBitRate, kParaFrameRate,
                            kParaVideoEncoder, kParaZoom, kParaSampleRate, kParaAudioBitRate, kParaAudioEncoder,
                            kParaChannel, kParaVolume, kParaLevel, kParaGop, kParaCoder}) {
      EXPECT_EQ(kShipped.Ini().ReadString(section, key, "<none>"), fresh.Ini().ReadString(section, key, "<none>"))
          << key;
    }
  }
}

}  // namespace
}  // namespace quadrel
