#pragma once
// The container facts that the libraries keep only as metadata: the time stamp,
// the year and the track number. Each reads 0 when the container does not carry it.
#include <cstdint>

struct AVDictionary;

namespace quadrel {

// "creation_time" as seconds since 1970-01-01 UTC.
int64_t ContainerTimeStamp(const AVDictionary* metadata);
// The leading number of "year", else of "date".
int32_t ContainerYear(const AVDictionary* metadata);
// The leading number of "track" ("3/12" reads 3).
int32_t ContainerTrack(const AVDictionary* metadata);

}  // namespace quadrel
