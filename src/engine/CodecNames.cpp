/*
 * Resolves a codec name to an encoder or decoder of the linked libraries. A retired name is first
 * mapped through a fixed table, and a non-experimental setting turns "vorbis" into "libvorbis"
 * when that encoder exists. The codec found is then checked for media type and for the
 * experimental flag against the caller's strictness. The first check that fails returns null, with
 * a message that quotes the name the caller passed.
 */
#include "engine/CodecNames.h"

#include <utility>

#include "engine/TaskLog.h"

namespace quadrel {

std::string CurrentCodecName(const std::string& name) {
  static const std::pair<const char*, const char*> kRenamed[] = {
      {"libfaac", "aac"},         {"libfaad", "aac"},          {"libvo_aacenc", "aac"},
      {"libamr_nb", "libopencore_amrnb"}, {"libamr_wb", "libopencore_amrwb"},
      {"xvid", "libxvid"},        {"libschroedinger", "dirac"}, {"libdirac", "dirac"},
  };
  // Linear search with the first match winning, so "xvid" gives "libxvid" and a name not in the
  // table, such as "aac", comes back unchanged.
  for (const auto& [old, current] : kRenamed)
    if (name == old) return current;
  return name;
}

const AVCodec* FindNamedCodec(const std::string& name, AVMediaType type, bool encoder, int strictness,
                              std::string& error) {
  const char* kind = encoder ? "encoder" : "decoder";
  std::string current = CurrentCodecName(name);
  // The built-in Vorbis encoder is experimental; older option sets that name it mean
  // the library encoder, which every build with Vorbis support has.
  if (encoder && current == "vorbis" && strictness > FF_COMPLIANCE_EXPERIMENTAL &&
      avcodec_find_encoder_by_name("libvorbis"))
    current = "libvorbis";
  const AVCodec* codec =
      encoder ? avcodec_find_encoder_by_name(current.c_str()) : avcodec_find_decoder_by_name(current.c_str());
  if (!codec) {
    error = Printf("Unknown %s '%s'", kind, name.c_str());
    return nullptr;
  }
  if (codec->type != type) {
    error = Printf("Invalid %s type '%s'", kind, name.c_str());
    return nullptr;
  }
  // Lower compliance values are more permissive, so only a strictness at or below
  // FF_COMPLIANCE_EXPERIMENTAL (for example -2 from '-strict experimental') lets an experimental
  // codec through; the default 0 rejects it.
  if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && strictness > FF_COMPLIANCE_EXPERIMENTAL) {
    error = Printf("%s '%s' is experimental and might produce bad results.\r\nAdd '-strict experimental' if you "
                   "want to use it.",
                   kind, name.c_str());
    // Looks up the default codec for the same codec id; it is offered in the message only if that
    // one is not experimental itself.
    const AVCodec* other = encoder ? avcodec_find_encoder(codec->id) : avcodec_find_decoder(codec->id);
    if (other && !(other->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
      error += Printf("\r\nOr use the non experimental %s '%s'.", kind, other->name);
    return nullptr;
  }
  return codec;
}

}  // namespace quadrel
