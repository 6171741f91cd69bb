#pragma once
// Handing the task's generic option sets to the codecs, containers and scalers it creates.
#include <string>

#include "engine/support/AVHandles.h"
#include "engine/TaskSettings.h"

namespace quadrel {

// Sets every value of the set on the object (and its private options); names the
// object does not know are skipped.
void ApplyOptionSet(void* object, const GenericOptionSet& set);
// The codec set of a media type (video, audio, data, subtitle, attachment).
const GenericOptionSet& CodecOptionSet(const TaskSettings& settings, AVMediaType type);
// The "strict" compliance level set for that media type (0 when not set).
int Strictness(const TaskSettings& settings, AVMediaType type);
// The scaler flags of the scaler set ("sws_flags"), else the pending flags.
int ScalerFlags(const TaskSettings& settings);

}  // namespace quadrel
