#pragma once
// How many jobs a batch converts at once. Every encoder runs on one thread, so
// "auto" (the default of quadrel-cli and of the window's preference) gives one
// job per core, up to kMaxAutoJobs so that memory stays in bounds.
#include <optional>
#include <string>

#include "app/SettingsStore.h"

namespace quadrel {

inline constexpr int kMaxAutoJobs = 16;
inline constexpr int kMaxJobs = 64;
inline constexpr const char* kAutoJobsText = "auto";

// The cores this process may run on (at least 1).
int MachineCores();
// The automatic rule: one job per core, at least 1, at most kMaxAutoJobs.
int JobsForCores(int cores);
// "auto" (or empty) gives JobsForCores(cores); a whole number 1..kMaxJobs gives
// itself; anything else nullopt.
std::optional<int> ParseJobs(const std::string& text, int cores);

// The window's preference: key "jobs" of section "settings", "auto" (the
// default) or a number. A value that is neither counts as "auto".
inline constexpr const char* kJobsKey = "jobs";
std::string StoredJobsText(const SettingsStore& settings);
bool StoreJobsText(SettingsStore& settings, const std::string& text);  // false for a text ParseJobs refuses
// The jobs a batch of the window runs at once.
int StoredJobs(const SettingsStore& settings);

}  // namespace quadrel
