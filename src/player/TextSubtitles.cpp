/*
 * Turns the ASS event lines that text-subtitle decoders produce into pictures with libass, and
 * blends them over a copy of a video picture. Create sets up one library, renderer and track,
 * loading the container's attached fonts and the decoder's header. Add feeds events into the
 * track, Clear empties the track, and Draw renders the text due at a time onto a scratch frame.
 * All three share the Libass record: the track, the keys of events already given, the next
 * read-order number and the picture size the renderer was last set to.
 */
#include "player/TextSubtitles.h"

#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "player/PlayerLog.h"
#include "player/SubtitleBlend.h"

extern "C" {
#include <ass/ass.h>
}

namespace quadrel {
namespace {

// A subtitle without an end stays this long (milliseconds).
constexpr long long kOpenEndedMs = 5000;

// Only libass messages of level 2 or lower are logged, and vsnprintf cuts longer messages to 511
// characters.
void LibassMessage(int level, const char* format, va_list args, void*) {
  if (level > 2) return;  // warnings and below are libass's own business
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  PlayerLogInfo(std::string("libass: ") + text);
}

// An attachment with data counts as a font when its codec id is TTF or OTF, or else when its
// mimetype contains font, truetype or opentype (strstr matches case).
bool IsFont(const AVStream& stream) {
  if (stream.codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT || !stream.codecpar->extradata) return false;
  if (stream.codecpar->codec_id == AV_CODEC_ID_TTF || stream.codecpar->codec_id == AV_CODEC_ID_OTF) return true;
  const AVDictionaryEntry* mime = av_dict_get(stream.metadata, "mimetype", nullptr, AV_DICT_MATCH_CASE);
  return mime && (std::strstr(mime->value, "font") || std::strstr(mime->value, "truetype") ||
                  std::strstr(mime->value, "opentype"));
}

}  // namespace

// Owns the libass handles. The destructor frees the track and renderer before the library they
// were made from, and it also runs on each early null return in Create.
struct TextSubtitles::Libass {
  ASS_Library* library = nullptr;
  ASS_Renderer* renderer = nullptr;
  ASS_Track* track = nullptr;
  int frameWidth = 0, frameHeight = 0;
  AVRational sar{0, 1};
  std::set<std::string> seen;  // the events given so far, by time and text
  long long nextReadOrder = 0;
  ~Libass() {
    if (track) ass_free_track(track);
    if (renderer) ass_renderer_done(renderer);
    if (library) ass_library_done(library);
  }
};

std::unique_ptr<TextSubtitles> TextSubtitles::Create(const AVCodecContext& decoder, const AVFormatContext& container) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(decoder.codec_id);
  if (!descriptor || !(descriptor->props & AV_CODEC_PROP_TEXT_SUB)) return nullptr;
  auto libass = std::make_unique<Libass>();
  libass->library = ass_library_init();
  if (!libass->library) return nullptr;
  ass_set_message_cb(libass->library, &LibassMessage, nullptr);
  ass_set_extract_fonts(libass->library, 1);
  for (unsigned i = 0; i < container.nb_streams; ++i) {
    const AVStream& stream = *container.streams[i];
    if (!IsFont(stream)) continue;
    const AVDictionaryEntry* name = av_dict_get(stream.metadata, "filename", nullptr, AV_DICT_MATCH_CASE);
    ass_add_font(libass->library, name ? name->value : "attached font",
                 reinterpret_cast<const char*>(stream.codecpar->extradata), stream.codecpar->extradata_size);
  }
  libass->renderer = ass_renderer_init(libass->library);
  libass->track = ass_new_track(libass->library);
  if (!libass->renderer || !libass->track) return nullptr;
  ass_set_fonts(libass->renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  if (decoder.subtitle_header && decoder.subtitle_header_size > 0)
    ass_process_codec_private(libass->track, reinterpret_cast<char*>(decoder.subtitle_header),
                              decoder.subtitle_header_size);
  return std::unique_ptr<TextSubtitles>(new TextSubtitles(std::move(libass)));
}

TextSubtitles::TextSubtitles(std::unique_ptr<Libass> libass) : libass_(std::move(libass)) {}

TextSubtitles::~TextSubtitles() = default;

void TextSubtitles::Add(const AVSubtitle& subtitle, double pts) {
  // Times are in milliseconds. pts 12.3456 with start_display_time 0 gives start 12346. An end of
  // 3000 gives duration 3000, while an end of UINT32_MAX, or one not after the start (computed
  // signed, so 100 minus 200 is -100), gives 5000.
  const long long start = std::llround(pts * 1000.0) + subtitle.start_display_time;
  long long duration = static_cast<long long>(subtitle.end_display_time) - subtitle.start_display_time;
  if (subtitle.end_display_time == UINT32_MAX || duration <= 0) duration = kOpenEndedMs;
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect& rect = *subtitle.rects[i];
    if (rect.type != SUBTITLE_ASS || !rect.ass) continue;
    // The decoder numbers its events from 0 again after every seek, and libass drops
    // an event whose number it has seen: events are told apart by time and text
    // instead, and numbered here.
    const std::string line = rect.ass;
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string body = line.substr(comma);
    if (!libass_->seen.insert(std::to_string(start) + '/' + std::to_string(duration) + body).second) continue;
    // Clear leaves this counter as it is, so numbers given after a flush do not repeat ones given
    // before it.
    std::string numbered = std::to_string(libass_->nextReadOrder++) + body;
    ass_process_chunk(libass_->track, numbered.data(), static_cast<int>(numbered.size()), start, duration);
  }
}

// Forgetting the keys lets events that were already given be added again once the track is
// emptied.
void TextSubtitles::Clear() {
  ass_flush_events(libass_->track);
  libass_->seen.clear();
}

bool TextSubtitles::Draw(const AVFrame& picture, double pts, AVFrame& scratch) {
  Libass& a = *libass_;
  if (a.track->n_events == 0 || picture.width <= 0 || picture.height <= 0) return false;
  if (a.frameWidth != picture.width || a.frameHeight != picture.height ||
      av_cmp_q(a.sar, picture.sample_aspect_ratio) != 0) {
    a.frameWidth = picture.width;
    a.frameHeight = picture.height;
    a.sar = picture.sample_aspect_ratio;
    ass_set_frame_size(a.renderer, picture.width, picture.height);
    ass_set_storage_size(a.renderer, picture.width, picture.height);
    // Text keeps its shape on pictures whose pixels are not square.
    ass_set_pixel_aspect(a.renderer, a.sar.num > 0 && a.sar.den > 0 ? av_q2d(a.sar) : 1.0);
  }
  int changed = 0;
  // Uses the same millisecond rounding as Add, so text added for a pts is on screen when that pts
  // is drawn.
  const ASS_Image* image = ass_render_frame(a.renderer, a.track, std::llround(pts * 1000.0), &changed);
  if (!image) return false;
  // scratch gets a fresh buffer of the picture's format and size plus a copy of its pixels. Each
  // image in libass's list is then blended in with its own colour and position.
  av_frame_unref(&scratch);
  scratch.format = picture.format;
  scratch.width = picture.width;
  scratch.height = picture.height;
  if (av_frame_get_buffer(&scratch, 0) < 0 || av_frame_copy(&scratch, &picture) < 0) return false;
  scratch.sample_aspect_ratio = picture.sample_aspect_ratio;
  for (; image; image = image->next)
    BlendAlphaMask(scratch, image->bitmap, image->stride, image->w, image->h, image->dst_x, image->dst_y, image->color);
  return true;
}

}  // namespace quadrel
