#include "cli/report.hpp"

#include <algorithm>
#include <cmath>

#include "base/os/console.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "cli/json_line.hpp"

namespace quillmar::cli {

namespace {

std::string path_text(const std::filesystem::path& path) { return valid_utf8(path_bytes(path)); }

std::vector<std::string> warning_lines(const JobEnd& end) {
  std::vector<std::string> lines;
  for (const JobWarning& warning : end.warnings) lines.push_back(warning.line);
  return lines;
}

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

// "[##########--------------] " and the window's status line.
std::string bar_line(const ProgressView& view) {
  constexpr int WIDTH = 24;
  const int filled = static_cast<int>(std::floor(std::clamp(view.batch_fraction, 0.0, 1.0) * WIDTH));
  // Appended: GCC 12 misreads a one-character literal + a temporary (-Wrestrict).
  std::string line(1, '[');
  line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(WIDTH - filled), '-');
  return line.append("] ").append(progress_text(view));
}

}  // namespace

int exit_status(const BatchEnd& end, int stopped_by) {
  if (stopped_by != 0) return stopped_by;
  return end.outcome == BatchEnd::Outcome::done ? 0 : 1;
}

void Report::write(const std::string& text) {
  clear_bar();
  console::write_out(text);
}

void Report::clear_bar() {
  if (bar_shown_.empty()) return;
  console::write_error("\r\033[K");
  bar_shown_.clear();
}

void Report::drain() {
  LogQueue::Taken taken = log_.take();
  std::string out;
  taken.for_each([&](std::string_view line) {
    if (json_) {
      out += JsonLine("log").text("line", line).line();
    } else {
      out.append(line);
      if (line.empty() || line.back() != '\n') out += '\n';
    }
  });
  if (!out.empty()) write(out);
}

void Report::refused(const std::string& reason) {
  std::lock_guard lock(mutex_);
  drain();
  if (json_)
    write(JsonLine("refused").text("reason", reason).integer("exit_status", 2).line());
  else
    console::write_error(reason + "\n");
}

void Report::line(const std::string& text) {
  std::lock_guard lock(mutex_);
  log_.put(text);
  drain();
}

void Report::batch_started(const Payload& payload) {
  std::lock_guard lock(mutex_);
  total_ = payload.tasks.size();
  if (!json_) return;
  std::vector<std::string> inputs;
  for (const SliceTask& task : payload.tasks) inputs.push_back(path_text(task.input_path));
  const RunSettings& s = payload.settings;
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

void Report::task_started(std::size_t index, const SliceTask& task, const std::vector<std::string>& command) {
  std::lock_guard lock(mutex_);
  drain();
  if (!json_) return;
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

void Report::task_ended(std::size_t index, const SliceTask& task, const JobEnd& end) {
  std::lock_guard lock(mutex_);
  drain();
  if (!json_) return;
  std::vector<std::string> outputs;
  for (const std::filesystem::path& output : end.outputs) outputs.push_back(path_text(output));
  write(JsonLine("task_end")
            .integer("index", static_cast<std::int64_t>(index))
            .text("input", path_text(task.input_path))
            .text("result", result_word(end.result))
            .texts("outputs", outputs)
            .text_or_null("reason", end.reason.empty() ? std::nullopt : std::optional(end.reason))
            .texts("warnings", warning_lines(end))
            .line());
}

void Report::tick(const ProgressView& view) {
  std::lock_guard lock(mutex_);
  drain();
  if (ended_ || view.phase != ProgressView::Phase::running) return;
  if (json_) {
    // A new event when the file, its state or its whole percent changes.
    const int percent = view.file_fraction ? static_cast<int>(std::floor(*view.file_fraction * 100)) : -1;
    const std::tuple<int, bool, int> now{view.file, view.preparing, percent};
    if (now == progress_told_) return;
    progress_told_ = now;
    const double elapsed = std::chrono::duration<double>(view.elapsed).count();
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
    return;
  }
  if (!bar_) return;
  if (const std::string shown = bar_line(view); shown != bar_shown_) {
    std::string redraw(1, '\r');
    console::write_error(redraw.append(shown).append("\033[K"));
    bar_shown_ = shown;
  }
}

void Report::batch_ended(const BatchEnd& end) {
  std::lock_guard lock(mutex_);
  drain();
  clear_bar();
  ended_ = true;
  exit_status_ = cli::exit_status(end, stopped_by_);
  if (!json_) return;
  std::vector<JsonLine> warned;
  for (const FileWarnings& file : end.warnings) {
    std::vector<std::string> lines;
    for (const JobWarning& warning : file.warnings) lines.push_back(warning.line);
    warned.push_back(JsonLine::object().text("input", path_text(file.input)).texts("warnings", lines));
  }
  write(JsonLine("batch_end")
            .text("result", outcome_word(end.outcome))
            .integer("files", static_cast<std::int64_t>(end.files))
            .integer("succeeded", static_cast<std::int64_t>(end.succeeded))
            .integer("failed", static_cast<std::int64_t>(end.failed_names.size()))
            .texts("failed_names", end.failed_names)
            .text("summary", end.summary)
            .objects("warnings", warned)
            .integer("exit_status", exit_status_)
            .line());
}

}  // namespace quillmar::cli
