/*
 * Hands the task's option sets to library objects, and reads the compliance level and scaler flags
 * back by letting a throwaway library context parse the stored text.
 */
#include "engine/CodecOptionSets.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdlib>

namespace quadrel {

void ApplyOptionSet(void* object, const GenericOptionSet& set) {
  // The result of av_opt_set is ignored, so an unknown name or a rejected value is skipped without
  // error.
  for (const auto& [name, value] : set.values)
    av_opt_set(object, name.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
}

const GenericOptionSet& CodecOptionSet(const TaskSettings& settings, AVMediaType type) {
  static const GenericOptionSet kNone;
  // AVMEDIA_TYPE_UNKNOWN (-1) and any other out-of-range type get the shared empty set.
  if (type < 0 || type >= AVMEDIA_TYPE_NB) return kNone;
  return settings.codecOptions[type];
}

int Strictness(const TaskSettings& settings, AVMediaType type) {
  const std::string value = CodecOptionSet(settings, type).Get("strict");
  if (value.empty()) return FF_COMPLIANCE_NORMAL;
  // Let the libraries read the named levels ("experimental", "strict", ...).
  CodecContextPtr probe(avcodec_alloc_context3(nullptr));
  // When the probe cannot be made or rejects the text, the leading integer is used instead, which
  // is 0 for non-numeric text.
  if (!probe || av_opt_set(probe.get(), "strict", value.c_str(), 0) < 0) return std::atoi(value.c_str());
  return probe->strict_std_compliance;
}

int ScalerFlags(const TaskSettings& settings) {
  const std::string value = settings.scalerOptions.Get("sws_flags");
  if (value.empty()) return settings.pending.scalerFlags;
  SwsPtr probe(sws_alloc_context());
  // An unparsable flags text keeps the pending flags, as an unset one does.
  if (!probe || av_opt_set(probe.get(), "sws_flags", value.c_str(), 0) < 0) return settings.pending.scalerFlags;
  int64_t flags = 0;
  av_opt_get_int(probe.get(), "sws_flags", 0, &flags);
  return static_cast<int>(flags);
}

}  // namespace quadrel
