/*
 * Turns the steps of a batch into JSON events, each built as a JsonLine and passed on as one
 * finished line. The start of the batch stores the file count that later task events repeat, so it
 * has to come first. Progress is remembered from one call to the next, so that frequent ticks do
 * not repeat an event that would tell nothing new. Empty texts that mean "none" are written as
 * null.
 */
#include "cli/json_report.hpp"

#include <cmath>
#include <optional>

#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "cli/json_line.hpp"

namespace quillmar::cli {

namespace {

// For display: bytes that are not UTF-8 are replaced, so the text of such a path no longer names
// the file.
std::string path_text(const std::filesystem::path& path) { return valid_utf8(path_bytes(path)); }

std::vector<std::string> warning_lines(const std::vector<JobWarning>& warnings) {
  std::vector<std::string> lines;
  lines.reserve(warnings.size());
  for (const JobWarning& warning : warnings) lines.push_back(warning.line);
  return lines;
}

// The failed case leaves the switch to share the last return, which also gives a value outside the
// enum a word.
const char* result_word(JobResult result) {
  switch (result) {
    case JobResult::ok:
      return "ok";
    case JobResult::stopped:
      return "stopped";
    case JobResult::failed:
      break;
  }
  return "failed";
}

// A batch has one ending more than a job: "error" is kept apart from "failed".
const char* outcome_word(BatchEnd::Outcome outcome) {
  switch (outcome) {
    case BatchEnd::Outcome::done:
      return "ok";
    case BatchEnd::Outcome::stopped:
      return "stopped";
    case BatchEnd::Outcome::error:
      return "error";
    case BatchEnd::Outcome::failed:
      break;
  }
  return "failed";
}

}  // namespace

// Appends to the caller's text instead of writing, so several log lines can be gathered in one
// string.
void JsonReport::add_log_line(std::string& out, std::string_view line) {
  out += JsonLine("log").text("line", line).line();
}

// The status is fixed at 2, the same that run() in main.cpp returns after a refusal.
void JsonReport::write_refused(const std::string& reason) {
  write(JsonLine("refused").text("reason", reason).integer("exit_status", 2).line());
}

void JsonReport::write_batch_start(const Payload& payload) {
  // write_task_start reads this count, so it is set before any task is told.
  total_ = payload.tasks.size();
  std::vector<std::string> inputs;
  inputs.reserve(payload.tasks.size());
  for (const SliceTask& task : payload.tasks) inputs.push_back(path_text(task.input_path));
  const RunSettings& s = payload.settings;
  // The playlist name is taken from the first task and stands for the batch; it is null when no
  // playlist is made. The check for an empty task list comes before front(), which needs an
  // element.
  write(JsonLine("batch_start")
            .integer("files", static_cast<std::int64_t>(total_))
            .texts("inputs", inputs)
            .number("seconds", s.seconds)
            .text("ext", s.ext)
            .text_or_null("playlist", s.make_m3u8 && !payload.tasks.empty()
                                          ? std::optional(payload.tasks.front().playlist_name)
                                          : std::nullopt)
            .flag("strict", s.strict)
            .flag("random", s.random_mode)
            .text("ffmpeg", path_text(payload.ffmpeg))
            .line());
}

void JsonReport::write_task_start(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) {
  write(JsonLine("task_start")
            .integer("index", static_cast<std::int64_t>(index))
            .integer("files", static_cast<std::int64_t>(total_))
            .text("input", path_text(task.input_path))
            .text("outdir", path_text(task.outdir))
            .text("prefix", task.prefix)
            .text_or_null("playlist", task.playlist_name.empty() ? std::nullopt : std::optional(task.playlist_name))
            .texts("command", command)
            .line());
}

void JsonReport::write_task_end(std::size_t index, const SliceTask& task, const JobEnd& end) {
  std::vector<std::string> outputs;
  outputs.reserve(end.outputs.size());
  // The order of the outputs is kept as the job gave it.
  for (const std::filesystem::path& output : end.outputs) outputs.push_back(path_text(output));
  write(JsonLine("task_end")
            .integer("index", static_cast<std::int64_t>(index))
            .text("input", path_text(task.input_path))
            .text("result", result_word(end.result))
            .texts("outputs", outputs)
            .text_or_null("reason", end.reason.empty() ? std::nullopt : std::optional(end.reason))
            .texts("warnings", warning_lines(end.warnings))
            .line());
}

void JsonReport::write_progress(const ProgressView& view) {
  // Rounded down, so 100 is told only once the fraction reaches 1. An unknown fraction counts as
  // -1, which differs from the initial -2, so the first view is always told.
  const int percent = view.file_fraction ? static_cast<int>(std::floor(*view.file_fraction * 100)) : -1;
  const std::tuple<int, bool, int> now{view.file, view.preparing, percent};
  // For the same file and state, fractions 0.374 and 0.379 both give 37 and the second is dropped;
  // 0.385 gives 38 and is told.
  if (now == progress_told_) return;
  progress_told_ = now;
  const double elapsed = std::chrono::duration<double>(view.elapsed).count();
  // While a file is preparing, its fraction is written as null even if the view has one. Elapsed
  // time is rounded to tenths, 12.34 to 12.3, but the time left is worked out from the unrounded
  // value.
  write(JsonLine("progress")
            .integer("index", view.file)
            .integer("files", view.files)
            .text("name", view.file_name)
            .flag("preparing", view.preparing)
            .number_or_null("file_fraction", view.preparing ? std::nullopt : view.file_fraction)
            .number("batch_fraction", view.batch_fraction)
            .number("elapsed", std::round(elapsed * 10) / 10)
            .number_or_null("seconds_left", seconds_left(elapsed, view.batch_fraction))
            .line());
}

// The exit status is written as the caller gives it, not derived from the outcome.
void JsonReport::write_batch_end(const BatchEnd& end, int status) {
  // One object for each file in the batch's warnings, holding its path and its warning lines; with
  // no entries the field is an empty array.
  std::vector<JsonLine> warned;
  warned.reserve(end.warnings.size());
  for (const FileWarnings& file : end.warnings)
    warned.push_back(
        JsonLine::object().text("input", path_text(file.input)).texts("warnings", warning_lines(file.warnings)));
  write(JsonLine("batch_end")
            .text("result", outcome_word(end.outcome))
            .integer("files", static_cast<std::int64_t>(end.files))
            .integer("succeeded", static_cast<std::int64_t>(end.succeeded))
            .integer("failed", static_cast<std::int64_t>(end.failed_names.size()))
            .texts("failed_names", end.failed_names)
            .text_or_null("ended_by", end.ended_by.empty() ? std::nullopt : std::optional(end.ended_by))
            .integer("not_started", static_cast<std::int64_t>(end.not_started))
            .text("summary", end.summary)
            .objects("warnings", warned)
            .integer("exit_status", status)
            .line());
}

}  // namespace quillmar::cli
