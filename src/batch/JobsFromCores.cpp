/*
 * Turns the jobs preference into a count: stored text is checked with ParseJobs, refused text
 * reads back as "auto", and only StoredJobs applies the cores this process may use.
 */
#include "batch/JobsFromCores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace quadrel {

int MachineCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only the cores this process may use; if the call fails,
  // hardware_concurrency, which may report 0, is raised to 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int JobsForCores(int cores) { return std::clamp(cores, 1, kMaxAutoJobs); }

std::optional<int> ParseJobs(const std::string& text, int cores) {
  if (text.empty() || text == kAutoJobsText) return JobsForCores(cores);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text after the digits fails because end stops short ("4x"); "0" and "65" fall outside
  // 1..kMaxJobs.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return std::nullopt;
  return value;
}

std::string StoredJobsText(const SettingsStore& settings) {
  const std::string text = settings.Ini().ReadString(settings_key::kSection, kJobsKey, kAutoJobsText);
  return ParseJobs(text, 1) ? text : kAutoJobsText;
}

bool StoreJobsText(SettingsStore& settings, const std::string& text) {
  if (!ParseJobs(text, 1)) return false;
  return settings.Ini().WriteString(settings_key::kSection, kJobsKey, text.empty() ? kAutoJobsText : text);
}

int StoredJobs(const SettingsStore& settings) {
  return ParseJobs(StoredJobsText(settings), MachineCores()).value_or(JobsForCores(MachineCores()));
}

}  // namespace quadrel
