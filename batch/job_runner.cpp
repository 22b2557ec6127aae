#include "batch/job_runner.hpp"

#include <array>
#include <exception>
#include <system_error>

#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/output_check.hpp"
#include "batch/random_names.hpp"
#include "ffmpeg/line_splitter.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// Child output waits in the pipe, not in memory, once this much is pending
// for the log (about 200,000 lines of ffmpeg's progress).
constexpr std::size_t kPendingLogLimit = 16u << 20;

JobResult failed(SharedState& state, const std::string& error) {
  state.proc.clear();
  state.log_queue.put("异常：" + valid_utf8(error));
  return JobResult::failed;
}

JobResult stopped(SharedState& state) {
  state.log_queue.put("当前任务已停止。");
  return JobResult::stopped;
}

JobResult run(SharedState& state, const std::vector<std::string>& cmd, const SliceTask& task,
              const RunSettings& settings, const fs::path& playlist_path) {
  if (state.stop_flag) return stopped(state);
  auto started = start_merged({cmd, task.outdir, windows_creationflags_no_window()});
  if (!started) return failed(state, started.error());
  std::shared_ptr<MergedChild> child = std::move(started.value());
  state.proc.set(child);
  // A Stop that came before the handle was visible has no child to end.
  if (state.stop_flag) child->terminate();

  // After Stop the pipe is still drained to its end, so the child can never
  // block on a full pipe, but nothing more reaches the log.
  LineSplitter splitter;
  std::vector<std::string> lines;
  std::array<char, 65536> buffer{};
  for (;;) {
    state.log_queue.wait_for_room(kPendingLogLimit, state.stop_flag);
    auto n = child->read(buffer.data(), buffer.size());
    if (!n) return failed(state, n.error());
    if (n.value() == 0) break;
    splitter.feed(std::string_view(buffer.data(), n.value()), lines);
    if (!state.stop_flag) state.log_queue.put_all(lines);
    lines.clear();
  }
  splitter.finish(lines);
  if (!state.stop_flag) state.log_queue.put_all(lines);

  const ExitStatus status = child->wait();
  state.proc.clear();
  if (state.stop_flag) return stopped(state);
  if (status != 0) {
    state.log_queue.put("失败：ffmpeg 退出码 " + std::to_string(status));
    return JobResult::failed;
  }
  // Exit status 0 is not proof: the files must be there.
  if (auto made = check_outputs(task, settings.ext, settings.make_m3u8 ? playlist_path : fs::path()); !made) {
    state.log_queue.put("失败：" + valid_utf8(made.error()));
    return JobResult::failed;
  }
  if (settings.random_mode) {
    if (auto renamed = randomize_segment_names(task, settings, playlist_path, state.log_queue); !renamed)
      return failed(state, renamed.error());
  }
  state.log_queue.put("完成：切片已保存到 " + path_display(task.outdir));
  std::error_code ec;
  if (settings.make_m3u8 && !playlist_path.empty() && fs::exists(playlist_path, ec))
    state.log_queue.put("m3u8：" + valid_utf8(file_name_bytes(playlist_path)));
  return JobResult::ok;
}

}  // namespace

JobResult run_single_job(SharedState& state, const std::vector<std::string>& cmd, const SliceTask& task,
                         const RunSettings& settings, const fs::path& playlist_path) {
  try {
    return run(state, cmd, task, settings, playlist_path);
  } catch (const std::exception& e) {
    return failed(state, e.what());
  }
}

}  // namespace quillmar
