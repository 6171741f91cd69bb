#pragma once
// The progress report made at the progress interval and at the end of a run, and the
// final statistics line.
namespace quadrel {

class TCustomFFmpeg;

// fileIndex: the input being read, -1 for the final report.
void ReportProgress(TCustomFFmpeg& task, int fileIndex, bool final);

}  // namespace quadrel
