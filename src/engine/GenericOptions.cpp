/*
 * Routes one name=value option to the generic option sets that know it: codec sets per media type,
 * the container set, the scaler set and encoder private options. Each value is tested on a
 * throwaway codec, format or scaler context. The set's earlier pairs are replayed onto it first,
 * so relative flag values build on them. Only pairs that take are appended, and later contexts get
 * them through the same replay. An unknown name lets the next set try, while a rejected value
 * stops the search and is logged.
 */
#include "engine/GenericOptions.h"

#include <memory>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "engine/OldX264Options.h"
#include "engine/support/AVHandles.h"
#include "engine/support/FFUtils.h"
#include "engine/support/FFLogger.h"

namespace quadrel {

namespace {

// Unknown passes the option on to the next set; Rejected means the name was found but the value
// failed, which ends the search; Took means the pair was stored.
enum class Offer { Unknown, Rejected, Took };

int KindMask(AVMediaType type) {
  switch (type) {
    case AVMEDIA_TYPE_VIDEO: return AV_OPT_FLAG_VIDEO_PARAM;
    case AVMEDIA_TYPE_AUDIO: return AV_OPT_FLAG_AUDIO_PARAM;
    case AVMEDIA_TYPE_SUBTITLE: return AV_OPT_FLAG_SUBTITLE_PARAM;
    default: return 0;  // data and attachment sets take any codec option
  }
}

const AVOption* FindOption(const AVClass* avClass, const std::string& name, bool children) {
  // AV_OPT_SEARCH_FAKE_OBJ searches the class without an allocated object; with children the
  // search also covers child classes such as encoders' private options.
  return av_opt_find(&avClass, name.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ | (children ? AV_OPT_SEARCH_CHILDREN : 0));
}

// Applies what the set holds so far (relative flags build on it).
void Replay(void* object, const GenericOptionSet& set) {
  // Failures are not checked here; the replay only sets up the context for the next test or read.
  for (const auto& [name, value] : set.values) av_opt_set(object, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
}

CodecContextPtr CodecContextFor(const TaskSettings& settings, AVMediaType type, const AVCodec* codec) {
  // With a null codec the context has only the generic codec options; with an encoder it also has
  // priv_data for that encoder's private options.
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return context;
  context->codec_type = type;
  Replay(context.get(), settings.codecOptions[type]);
  return context;
}

const AVCodec* PendingEncoder(const TaskSettings& settings, AVMediaType type) {
  const StreamKindSettings* kind = const_cast<PendingSettings&>(settings.pending).Kind(type);
  // A kind without settings or without a codec name gives no encoder, and a private option is then
  // stored unchecked.
  if (!kind || kind->codecName.empty()) return nullptr;
  return avcodec_find_encoder_by_name(kind->codecName.c_str());
}

void LogRejected(const std::string& name, const std::string& value) {
  av_log(nullptr, AV_LOG_ERROR, "Invalid value \"%s\" for option \"%s\"\n", value.c_str(), name.c_str());
}

// A generic codec option on the set of one media type.
Offer OfferCodecSet(TaskSettings& settings, AVMediaType type, const std::string& name, const std::string& value,
                    bool direct = true) {
  const AVOption* option = FindOption(avcodec_get_class(), name, false);
  // Data and attachment give mask 0, and (flags & 0) == 0 always holds, so any codec option passes
  // the flag test for those sets.
  const int mask = KindMask(type);
  // the prefixed names ("abt" as "bt" of the sound) take any codec option
  if (!option || (direct && (option->flags & mask) != mask)) return Offer::Unknown;
  // Today these cover sound as well; here they are the picture's rate control (the
  // sound has "ab", and "abt"/"amaxrate"... through the prefixed names).
  static const std::set<std::string> kVideoOnly = {"b", "bt", "maxrate", "minrate", "bufsize", "level"};
  // Offered directly, "b=800k" is kept off the audio set; the prefixed path reaches the audio set
  // with direct false and skips both this test and the flag test.
  if (direct && type == AVMEDIA_TYPE_AUDIO && kVideoOnly.count(name)) return Offer::Unknown;
  CodecContextPtr context = CodecContextFor(settings, type, nullptr);
  // A rejection here makes SetOne stop at this codec set.
  if (!context || av_opt_set(context.get(), name.c_str(), value.c_str(), 0) < 0) return Offer::Rejected;
  settings.codecOptions[type].values.emplace_back(name, value);
  return Offer::Took;
}

// An encoder's private option on the sets of the kinds it is meant for. Checked
// against the pending encoder of that kind when it has the option.
Offer OfferPrivateCodecOption(TaskSettings& settings, const std::string& name, const std::string& value,
                              int onlyKindMask) {
  const AVOption* option = FindOption(avcodec_get_class(), name, true);
  if (!option) return Offer::Unknown;
  bool took = false;
  for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE}) {
    const int mask = KindMask(type);
    // With onlyKindMask 0 every kind the option is flagged for is tried; the prefixed path passes
    // one kind's mask to limit it to that kind.
    if (!(option->flags & mask) || (onlyKindMask && onlyKindMask != mask)) continue;
    const AVCodec* encoder = PendingEncoder(settings, type);
    // The value is tested only when the pending encoder of that kind has the option; otherwise the
    // pair is stored without a test.
    if (encoder && encoder->priv_class && FindOption(encoder->priv_class, name, false)) {
      CodecContextPtr context = CodecContextFor(settings, type, encoder);
      // priv_data is the encoder's private option object, which is where these names live.
      if (!context || av_opt_set(context->priv_data, name.c_str(), value.c_str(), 0) < 0) return Offer::Rejected;
    }
    settings.codecOptions[type].values.emplace_back(name, value);
    took = true;
  }
  return took ? Offer::Took : Offer::Unknown;
}

Offer OfferFormatSet(TaskSettings& settings, const std::string& name, const std::string& value) {
  // Names the container class knows directly are tested on a fresh context that has the set
  // replayed onto it.
  if (FindOption(avformat_get_class(), name, false)) {
    OutputContextPtr context(avformat_alloc_context());
    if (!context) return Offer::Rejected;
    Replay(context.get(), settings.formatOptions);
    if (av_opt_set(context.get(), name.c_str(), value.c_str(), 0) < 0) return Offer::Rejected;
  } else if (!FindOption(avformat_get_class(), name, true)) {
    // A name no container class or child knows at all goes to the next set.
    return Offer::Unknown;
  }
  // a (de)muxer's private option is checked when that (de)muxer opens
  settings.formatOptions.values.emplace_back(name, value);
  return Offer::Took;
}

Offer OfferScalerSet(TaskSettings& settings, const std::string& name, const std::string& value) {
  // Only names the scaler class itself knows are taken; child classes are not searched.
  if (!FindOption(sws_get_class(), name, false)) return Offer::Unknown;
  SwsPtr context(sws_alloc_context());
  if (!context) return Offer::Rejected;
  Replay(context.get(), settings.scalerOptions);
  if (av_opt_set(context.get(), name.c_str(), value.c_str(), 0) < 0) return Offer::Rejected;
  settings.scalerOptions.values.emplace_back(name, value);
  return Offer::Took;
}

// Reads the effective "debug" value back from a context with the whole set replayed, so "debug=0"
// after an earlier nonzero value counts as off.
bool DebugRequested(const TaskSettings& settings) {
  int64_t debug = 0;
  if (settings.codecOptions[AVMEDIA_TYPE_VIDEO].Has("debug")) {
    CodecContextPtr context = CodecContextFor(settings, AVMEDIA_TYPE_VIDEO, nullptr);
    if (context && av_opt_get_int(context.get(), "debug", 0, &debug) >= 0 && debug) return true;
  }
  if (settings.formatOptions.Has("debug")) {
    OutputContextPtr context(avformat_alloc_context());
    Replay(context.get(), settings.formatOptions);
    if (av_opt_get_int(context.get(), "debug", 0, &debug) >= 0 && debug) return true;
  }
  return false;
}

// Sets one name/value on the first set whose objects know the name.
bool SetOne(TaskSettings& settings, const std::string& name, const std::string& value) {
  // All five codec sets are offered the name, not just the first one that knows it. Each set whose
  // kind flags accept it stores a copy, so data and attachment take every codec option name. A
  // rejection on any set ends the call.
  bool known = false;
  constexpr AVMediaType kCodecSets[] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_DATA,
                                        AVMEDIA_TYPE_SUBTITLE, AVMEDIA_TYPE_ATTACHMENT};
  for (AVMediaType type : kCodecSets) {
    const Offer offer = OfferCodecSet(settings, type, name, value);
    if (offer == Offer::Rejected) {
      LogRejected(name, value);
      return false;
    }
    known = known || offer == Offer::Took;
  }
  Offer offer = known ? Offer::Took : Offer::Unknown;
  // Container, scaler and encoder private options are tried only when no codec set took the name,
  // and in that order.
  if (offer == Offer::Unknown) offer = OfferFormatSet(settings, name, value);
  if (offer == Offer::Unknown) offer = OfferScalerSet(settings, name, value);
  if (offer == Offer::Unknown) offer = OfferPrivateCodecOption(settings, name, value, 0);
  // A name no set knew, such as "abt", is retried without its first letter ("bt") on that letter's
  // set, first as a generic codec option and then as a private one.
  if (offer == Offer::Unknown && name.size() > 1 && (name[0] == 'a' || name[0] == 'v' || name[0] == 's')) {
    const AVMediaType type = name[0] == 'a' ? AVMEDIA_TYPE_AUDIO : name[0] == 'v' ? AVMEDIA_TYPE_VIDEO
                                                                                  : AVMEDIA_TYPE_SUBTITLE;
    offer = OfferCodecSet(settings, type, name.substr(1), value, false);
    if (offer == Offer::Unknown) offer = OfferPrivateCodecOption(settings, name.substr(1), value, KindMask(type));
  }
  if (offer == Offer::Rejected) {
    LogRejected(name, value);
    return false;
  }
  if (offer == Offer::Unknown) return false;
  // Checked after each accepted option, so a nonzero "debug" on the video codec set or the
  // container set raises the logger to debug level.
  if (DebugRequested(settings)) TFFLogger::Instance().SetLogLevel(llDebug);
  return true;
}

}  // namespace

bool SetGenericOption(TaskSettings& settings, const std::string& rawName, const std::string& rawValue) {
  const std::string name = TrimText(rawName);
  const std::string value = TrimText(rawValue);
  // Names and values are trimmed first; a value that is empty after trimming is refused.
  if (name.empty() || value.empty()) return false;
  const auto current = CurrentX264Options(name, value);
  if (current.empty()) return true;  // translated away: nothing left to set
  bool took = true;
  // SetOne is called before the &&, so every translated pair is set even after one fails; the
  // result is true only if all of them took.
  for (const auto& [currentName, currentValue] : current)
    took = SetOne(settings, currentName, currentValue) && took;
  return took;
}

int64_t GenericBitRate(const TaskSettings& settings, int mediaType) {
  // An out-of-range type gives 0 instead of indexing codecOptions.
  if (mediaType < 0 || mediaType >= AVMEDIA_TYPE_NB) return 0;
  CodecContextPtr context = CodecContextFor(settings, static_cast<AVMediaType>(mediaType), nullptr);
  // The result is the bit_rate the context holds after the video or audio set has been replayed
  // onto it.
  return context ? context->bit_rate : 0;
}

}  // namespace quadrel
