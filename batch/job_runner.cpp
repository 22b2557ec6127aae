#include "batch/job_runner.hpp"

#include <array>
#include <deque>
#include <exception>
#include <optional>
#include <system_error>

#include "base/duration.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"
#include "batch/cleanup.hpp"
#include "batch/job_output.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/failure_reason.hpp"
#include "ffmpeg/line_splitter.hpp"
#include "ffmpeg/output_facts.hpp"
#include "ffmpeg/progress.hpp"
#include "ffmpeg/web_video.hpp"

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

// ffmpeg ends a stopped HLS run cleanly, so its playlist would pass for the
// whole video: it goes, and the log and the progress row say how far the
// segments reach.
JobResult stopped_partway(SharedState& state, const JobProgress& progress, const fs::path& playlist_path,
                          const std::unordered_set<std::string>& inputs) {
  stopped(state);
  const std::string reach = reach_text(progress.done_seconds(), progress.duration());
  std::string line = "已停止的文件只切到 " + reach + "，切片不完整";
  if (!playlist_path.empty()) {
    remove_playlist_files(playlist_path, inputs);
    line += "；已删除它的播放列表 " + valid_utf8(file_name_bytes(playlist_path)) + "，以免被当作完整的视频";
  }
  state.log_queue.put(line + "。");
  state.progress.stop_file(reach);
  return JobResult::stopped;
}

// ffmpeg's last lines, kept for the reason of a failure.
class LastLines {
 public:
  // Only the last lines of each batch read can be among those kept: they
  // are found from the end, so a flood of output costs a few copies a read.
  void add(const std::vector<std::string>& lines) {
    std::size_t first = lines.size(), taken = 0;
    while (first > 0 && taken < kKept) {
      const std::string& line = lines[--first];
      taken += !line.empty() && !is_progress_line(line);
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
      if (lines[i].empty() || is_progress_line(lines[i])) continue;
      lines_.push_back(lines[i]);
      if (lines_.size() > kKept) lines_.pop_front();
    }
  }
  std::vector<std::string> get() const { return {lines_.begin(), lines_.end()}; }

 private:
  static constexpr std::size_t kKept = 16;
  std::deque<std::string> lines_;
};

// The longest segment of a copy-mode playlist, against the duration asked
// for: copy mode cuts only where the source has a key frame.
std::optional<std::string> long_segments_line(const JobOutput& output, double seconds) {
  const double longest = output.longest_segment();
  if (!(longest > seconds * 1.1)) return std::nullopt;
  return "提示：最长的切片有 " + reach_text(longest, std::nullopt) + "，比设定的 " + duration_text(seconds) +
         " 秒长出一成以上：复制模式只能在源视频的关键帧处切开；勾选“严格按秒切片”可得到准确的时长。";
}

std::string uncarried_line(const std::string& codec) {
  return "失败：复制模式无法把 " + valid_utf8(codec) +
         " 写入 MPEG-TS 切片（会变成无法播放的数据流）；请勾选“严格按秒切片”重新编码。";
}

std::string rotation_warning(int degrees) {
  return "警告：视频带有 " + std::to_string(degrees) +
         "° 旋转信息，复制模式的 TS 切片会丢失它，播放时方向不对；勾选“严格按秒切片”可按正确方向重新编码。";
}

constexpr std::string_view kEncodedEntriesWarning =
    "警告：切片名含有 %、#、? 或控制字符，播放列表中这些切片已写成 URI 编码；网页播放器（如 hls.js）可以播放，"
    "但 ffplay、mpv 等本地播放器按编码后的名字找文件，无法打开此播放列表。请换用不含这些字符的前缀。";

JobResult run(SharedState& state, const std::vector<std::string>& cmd, const SliceTask& task,
              const RunSettings& settings, const fs::path& playlist_path, const std::unordered_set<std::string>& inputs,
              std::intptr_t folder_lock) {
  if (state.stop_flag) return stopped(state);
  auto started = start_merged({cmd, task.outdir, folder_lock});
  if (!started) return failed(state, started.error());
  std::shared_ptr<MergedChild> child = std::move(started.value());
  state.proc.set(child);
  // A Stop that came before the handle was visible has no child to end.
  if (state.stop_flag) child->terminate();

  // After Stop the pipe is still drained to its end, so the child can never
  // block on a full pipe, but nothing more reaches the log.
  LineSplitter splitter;
  std::vector<std::string> lines;
  // ffmpeg's own lines say which streams it slices; in copy mode also what
  // it cannot carry and how the picture is turned, which re-encoding makes
  // moot.
  OutputFacts facts;
  LastLines last_lines;
  bool rotation_told = false;
  const auto watch = [&] {
    last_lines.add(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool refused_before = facts.uncarried_codec().has_value();
      facts.feed(lines[i]);
      if (settings.strict) continue;
      if (facts.uncarried_codec() && !refused_before) child->terminate();
      if (!rotation_told && facts.rotation() && *facts.rotation() % 360 != 0) {
        rotation_told = true;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(++i), rotation_warning(*facts.rotation()));
      }
    }
  };
  // How far the job has come, from the same lines.
  JobProgress progress;
  const auto measure = [&] {
    bool changed = false;
    for (const std::string& line : lines) changed = progress.feed(line) || changed;
    if (changed) state.progress.update_file(progress.fraction());
  };
  std::array<char, 65536> buffer{};
  for (;;) {
    state.log_queue.wait_for_room(kPendingLogLimit, state.stop_flag);
    auto n = child->read(buffer.data(), buffer.size());
    if (!n) return failed(state, n.error());
    if (n.value() == 0) break;
    splitter.feed(std::string_view(buffer.data(), n.value()), lines);
    watch();
    measure();
    if (!state.stop_flag) state.log_queue.put_all(lines);
    lines.clear();
  }
  splitter.finish(lines);
  watch();
  measure();
  if (!state.stop_flag) state.log_queue.put_all(lines);

  const Result<ExitStatus> waited = child->wait();
  state.proc.clear();
  if (state.stop_flag) return stopped_partway(state, progress, playlist_path, inputs);
  if (!waited) return failed(state, waited.error());
  const ExitStatus status = waited.value();
  if (const auto& codec = facts.uncarried_codec()) {
    remove_job_outputs(task, settings, playlist_path, inputs);
    state.log_queue.put(uncarried_line(*codec));
    return JobResult::failed;
  }
  if (status != 0) {
    state.log_queue.put("失败：ffmpeg 退出码 " + std::to_string(status));
    if (const std::string reason = failure_reason(last_lines.get()); !reason.empty())
      state.log_queue.put(valid_utf8(reason));
    return JobResult::failed;
  }
  // Exit status 0 is not proof: the files must be there, whole.
  JobOutput output = JobOutput::read(task, settings, settings.make_m3u8 ? playlist_path : fs::path());
  if (auto proven = output.prove(); !proven) {
    state.log_queue.put("失败：" + valid_utf8(proven.error()));
    return JobResult::failed;
  }
  if (auto named = settings.random_mode ? output.randomize(state.log_queue) : output.encode_entries(); !named)
    return failed(state, named.error());
  if (output.has_encoded_entries()) state.log_queue.put(std::string(kEncodedEntriesWarning));
  if (!settings.strict && settings.make_m3u8) {
    if (const std::string warning = copy_playback_warning(facts.mapped(), is_fmp4(settings)); !warning.empty())
      state.log_queue.put(valid_utf8(warning));
    if (const auto line = long_segments_line(output, settings.seconds)) state.log_queue.put(*line);
  }
  if (const std::string line = left_out_line(facts.left_out()); !line.empty()) state.log_queue.put(valid_utf8(line));
  state.log_queue.put("完成：切片已保存到 " + path_display(task.outdir));
  std::error_code ec;
  if (settings.make_m3u8 && !playlist_path.empty() && fs::exists(playlist_path, ec))
    state.log_queue.put("m3u8：" + valid_utf8(file_name_bytes(playlist_path)));
  return JobResult::ok;
}

}  // namespace

JobResult run_single_job(SharedState& state, const std::vector<std::string>& cmd, const SliceTask& task,
                         const RunSettings& settings, const fs::path& playlist_path,
                         const std::unordered_set<std::string>& inputs, std::intptr_t folder_lock) {
  try {
    return run(state, cmd, task, settings, playlist_path, inputs, folder_lock);
  } catch (const std::exception& e) {
    return failed(state, e.what());
  }
}

}  // namespace quillmar
