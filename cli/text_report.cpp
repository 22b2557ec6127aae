/*
 * Keeps the bar on standard error from mixing with log lines on standard output. bar_shown_ holds
 * the bar now on screen and is empty when there is none; Report::write has it cleared before log
 * text goes out, and the next progress tick draws it again.
 */
#include "cli/text_report.hpp"

#include <algorithm>
#include <cmath>

#include "base/os/console.hpp"

namespace quillmar::cli {

namespace {

// "[##########--------------] " and the window's status line.
std::string bar_line(const ProgressView& view) {
  constexpr int WIDTH = 24;
  // Rounded down, so the bar is full only at 1.0: 0.99 * 24 = 23.76 gives 23 marks and one dash.
  const int filled = static_cast<int>(std::floor(std::clamp(view.batch_fraction, 0.0, 1.0) * WIDTH));
  // Appended: GCC 12 misreads a one-character literal + a temporary (-Wrestrict).
  std::string line(1, '[');
  line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(WIDTH - filled), '-');
  return line.append("] ").append(progress_text(view));
}

}  // namespace

void TextReport::add_log_line(std::string& out, std::string_view line) {
  out.append(line);
  if (line.empty() || line.back() != '\n') out += '\n';
}

void TextReport::write_refused(const std::string& reason) { console::write_error(reason + "\n"); }

void TextReport::write_progress(const ProgressView& view) {
  if (!bar_) return;
  if (const std::string shown = bar_line(view); shown != bar_shown_) {
    std::string redraw(1, '\r');
    // The erase code removes what is left of a longer earlier bar.
    console::write_error(redraw.append(shown).append("\033[K"));
    bar_shown_ = shown;
  }
}

void TextReport::clear_line() {
  if (bar_shown_.empty()) return;
  console::write_error("\r\033[K");
  bar_shown_.clear();
}

}  // namespace quillmar::cli
