// Times the check of a finished output: bench_batch_verify FILE WIDTH HEIGHT SECONDS RUNS.
// Prints the median time in seconds and the verdict.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "batch/OutputVerification.h"

// Exactly five arguments after the program name; a wrong count exits with 2, which keeps it apart
// from the 1 given for a verdict other than Done.
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: bench_batch_verify FILE WIDTH HEIGHT SECONDS RUNS\n");
    return 2;
  }
  quadrel::OutputExpectation expected;
  expected.File = argv[1];
  expected.NeedsVideo = true;
  expected.Width = std::atoi(argv[2]);
  expected.Height = std::atoi(argv[3]);
  expected.NeedsSound = true;
  // SECONDS may be fractional: "12.5" becomes 12500000 microseconds.
  expected.DurationUs = static_cast<int64_t>(std::atof(argv[4]) * 1e6);
  // A RUNS of zero, a negative number or a non-number becomes 1, so times is never empty and the
  // median index below is valid.
  const int runs = std::max(1, std::atoi(argv[5]));
  std::vector<double> times;
  quadrel::JobVerdict verdict;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    verdict = quadrel::VerifyOutput(expected);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // The middle element of the sorted times, with no averaging: for 4 runs this is index 2, the
  // upper of the two middle times. The verdict printed is the last run's.
  std::printf("%.4f %s\n", times[times.size() / 2], quadrel::VerdictText(verdict).c_str());
  // Exit status follows the last run's verdict only.
  return verdict.Outcome == quadrel::JobOutcome::Done ? 0 : 1;
}
