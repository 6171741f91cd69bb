/*
 * Turns the convert subcommand's arguments into a ConvertRequest. Effect options are taken out of
 * the argument list first. CLI11 then parses the rest, into the request directly and into raw
 * texts for --format, --trim and --crop. Those texts are checked afterwards with the shared number
 * rule and the format catalogue. Any failure writes one message to err and leaves the caller's
 * status at the usage code; a help request prints the help to out and sets the status to 0.
 */
#include "cli/ConvertRequest.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "batch/NumberText.h"
#include "catalogue/FormatCatalogue.h"

namespace quadrel::cli {
namespace {

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  // getline yields no empty part after a final comma, so one is added here: "5," gives "5" and "",
  // and the empty part then fails the number check instead of the text passing as "5".
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

// Seconds with decimals to microseconds; nullopt unless a number of 0 or more.
std::optional<int64_t> SecondsToMicroseconds(const std::string& text) {
  const auto seconds = ParseDecimal(text);
  // The 1e9-second cap keeps the product within int64_t (at most 1e15); llround rounds to the
  // nearest microsecond, so "1.5" gives 1500000.
  if (!seconds || *seconds < 0 || *seconds > 1e9) return std::nullopt;
  return static_cast<int64_t>(std::llround(*seconds * 1e6));
}

std::optional<TrimRequest> ParseTrim(const std::string& text) {
  const auto parts = SplitCommas(text);
  // One or two parts only; without a second part the Length default of 0 stays.
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  TrimRequest trim;
  const auto start = SecondsToMicroseconds(parts[0]);
  if (!start) return std::nullopt;
  trim.Start = *start;
  if (parts.size() == 2) {
    const auto length = SecondsToMicroseconds(parts[1]);
    if (!length) return std::nullopt;
    trim.Length = *length;
  }
  return trim;
}

// Four non-negative whole numbers of source pixels; odd values are taken down to
// even ones, as the crop dialog stores them.
std::optional<CropRequest> ParseCrop(const std::string& text) {
  const auto parts = SplitCommas(text);
  if (parts.size() != 4) return std::nullopt;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    const auto v = ParseInteger(parts[i]);
    if (!v || *v < 0 || *v > 100000) return std::nullopt;
    // Clearing the lowest bit takes odd values down, so 7 becomes 6; the 100000 cap keeps the cast
    // to int exact.
    values[i] = static_cast<int>(*v) & ~1;
  }
  return CropRequest{values[0], values[1], values[2], values[3]};
}

// Printed after the effect options' usage text in the help footer.
constexpr const char* kFooter =
    "Picture options (--crop, --zoom and the effects) are ignored, with a note, for sources without pictures.\n"
    "An interrupted batch (Ctrl+C, SIGTERM, SIGHUP) removes the unfinished outputs and exits 130.\n"
    "Exit status: 0 every job finished, 1 a job failed, 2 usage error, 130 interrupted.";

}  // namespace

void ListFormats(std::ostream& to) {
  to << "valid format codes:\n";
  // setw(3) right-aligns the codes so the names line up.
  for (const TCatalogueEntry& e : CatalogueEntries())
    to << "  " << std::setw(3) << e.code << "  " << e.text << '\n';
}

std::optional<ConvertRequest> ParseConvertRequest(const CommandArgs& args, std::ostream& out, std::ostream& err,
                                                  int& status) {
  CLI::App app{"Converts files with the stored settings of a catalogue format.", "quadrel-cli convert"};
  ConvertRequest request;
  std::string formatText, trimText, cropText;
  app.add_option("--format", formatText, "catalogue format code (default: the stored current format)");
  app.add_option("--out", request.OutDir, "output folder, made when missing (default: the stored output folder)");
  app.add_option("--trim", trimText, "START[,LENGTH] in seconds, decimals allowed");
  app.add_option("--crop", cropText, "TOP,BOTTOM,LEFT,RIGHT in source pixels (odd values go down to even)");
  app.add_option("--zoom", request.Zoom, "full, lbox or pan")->check(CLI::IsMember({"full", "lbox", "pan"}));
  app.add_option("--jobs", request.Jobs, "tasks converted at once (default 1)")->check(CLI::Range(1, 64));
  app.add_flag("--open-folder", request.OpenFolder, "open the output folder after the batch");
  app.add_flag("--quiet", request.Quiet, "no progress bars and no summary");
  app.add_option("FILE", request.Files, "source files")->required();
  app.footer(std::string(EffectOptionsUsage()) + kFooter);

  // The effect options (colours, text and image layers) go first; CLI11 sees the rest.
  CommandArgs rest = args;
  // Set to the usage status before the first exit point, so every error return below leaves 2;
  // only the help and the final success set it back to 0.
  status = kExitUsage;
  if (const std::string problem = TakeEffectOptions(rest, request.Effects); !problem.empty()) {
    err << "quadrel-cli convert: " << problem << '\n';
    return std::nullopt;
  }
  // CLI11's vector overload of parse takes the arguments in reverse order, last argument first.
  std::vector<std::string> reversed(rest.rbegin(), rest.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    status = kExitOk;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    // Unknown options, a missing FILE and the range and membership checks on --jobs and --zoom all
    // end here.
    err << "quadrel-cli convert: " << e.what() << "\n(quadrel-cli convert --help lists the options)\n";
    return std::nullopt;
  }
  // The assignment inside the condition stores the parsed trim, or nothing, in the request.
  if (!trimText.empty() && !(request.Trim = ParseTrim(trimText))) {
    err << "quadrel-cli convert: --trim takes START[,LENGTH] in seconds (numbers of 0 or more)\n";
    return std::nullopt;
  }
  if (!cropText.empty() && !(request.Crop = ParseCrop(cropText))) {
    err << "quadrel-cli convert: --crop takes TOP,BOTTOM,LEFT,RIGHT (four whole numbers of 0 or more)\n";
    return std::nullopt;
  }
  if (!formatText.empty()) {
    const auto given = ParseInteger(formatText);
    // The clamp keeps the cast to int defined for any 64-bit value, so a very large or very
    // negative code is looked up as 100000 or -1.
    if (!given || !FindEntryByCode(static_cast<int>(std::clamp<int64_t>(*given, -1, 100000)))) {
      err << "quadrel-cli convert: unknown format code " << formatText << "\n";
      // The known codes follow the error, also on err.
      ListFormats(err);
      return std::nullopt;
    }
    request.FormatCode = static_cast<int>(*given);
  }
  status = kExitOk;
  return request;
}

}  // namespace quadrel::cli
