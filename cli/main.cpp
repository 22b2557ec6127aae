/*
 * Runs the command line from arguments to exit status. Help, version and playlist checks return
 * early; otherwise the inputs are gathered, the settings checked, and the batch handed to a
 * session that is polled for progress until it ends. A stop request may come at any point, so its
 * handler is installed first and shares the session and the stop status with the main path.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

#include "base/os/console.hpp"
#include "base/path_text.hpp"
#include "batch/batch_session.hpp"
#include "batch/chosen_folder.hpp"
#include "batch/texts.hpp"
#include "cli/check.hpp"
#include "cli/options.hpp"
#include "cli/report.hpp"
#include "cli/texts.hpp"
#include "planning/input_files.hpp"

namespace fs = std::filesystem;
using namespace quillmar;

namespace {

// How often the progress line is redrawn.
constexpr auto TICK = std::chrono::milliseconds(100);

int run(int argc, char* argv[]) {
  // Shared with the stop handler, which may run after this function.
  auto session = std::make_shared<BatchSession>();
  auto stop_status = std::make_shared<std::atomic<int>>(0);
  // Only the first request stores its status. If 130 comes first, it is stored and request_stop
  // gets false; a later 143 finds it set, leaves 130 in place and passes true.
  console::on_stop_request([session, stop_status](int status) {
    // A failed exchange overwrites this variable with the stored status, so each call needs a
    // fresh zero.
    int none = 0;
    const bool first = stop_status->compare_exchange_strong(none, status);
    session->request_stop(!first);
  });

  auto options = cli::parse_options(console::arguments(argc, argv));
  if (!options) {
    console::write_error(options.error() + "\n");
    return 2;
  }
  if (options->action == cli::Options::Action::help) {
    console::write_out(cli::texts::help());
    return 0;
  }
  if (options->action == cli::Options::Action::version) {
    console::write_out(cli::texts::version());
    return 0;
  }
  if (options->action == cli::Options::Action::check)
    return cli::check_playlists(options->inputs, options->json, *stop_status);

  auto report =
      cli::make_report(options->json, !options->json && console::error_is_terminal(), session->log(), *stop_status);
  // A folder is read as the window reads a chosen one. Paths are made
  // absolute, as the dialogs give them: ffmpeg runs in the output folder.
  std::vector<fs::path> inputs;
  for (const std::string& arg : options->inputs) {
    std::error_code ec;
    const fs::path given = path_from_bytes(arg);
    fs::path input = fs::absolute(given, ec);
    if (ec) input = given;
    // On an error this is false, so a path that does not exist stays in the list and goes on to
    // check_settings.
    if (!fs::is_directory(input, ec)) {
      inputs.push_back(input);
      continue;
    }
    const auto chosen = read_chosen_folder(input);
    if (!chosen) {
      report->refused(chosen.error());
      return 2;
    }
    // An empty folder is reported but does not end the run; the other inputs still count.
    if (chosen->videos.empty()) {
      report->line(texts::folder_empty(input));
      continue;
    }
    inputs.insert(inputs.end(), chosen->videos.begin(), chosen->videos.end());
    report->line(chosen->loaded_line);
  }
  // A file may be named both by itself and through its folder.
  options->fields.inputs = dedupe_paths(inputs);
  auto payload = check_settings(options->fields);
  if (!payload) {
    report->refused(payload.error());
    return 2;
  }

  // This must come before start(), which moves the payload away.
  report->batch_started(*payload);
  session->start(std::move(*payload), *report);
  while (!session->wait_for(TICK)) report->tick(session->progress());
  session->end();
  return report->exit_status();
}

}  // namespace

int main(int argc, char* argv[]) {
  // An exception that leaves run() becomes status 1, apart from the 2 of refused arguments or
  // settings.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    console::write_error(texts::exception(e.what()) + "\n");
    return 1;
  }
}
