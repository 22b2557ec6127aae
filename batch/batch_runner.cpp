#include "batch/batch_runner.hpp"

#include <exception>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/duration.hpp"
#include "base/os/folder_lock.hpp"
#include "base/os/native.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "batch/cleanup.hpp"
#include "batch/job_runner.hpp"
#include "batch/wildcard.hpp"
#include "ffmpeg/command.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/name_rules.hpp"

namespace quillmar {

namespace {

std::string yes_no(bool flag) { return flag ? "是" : "否"; }

std::string name_of(const SliceTask& task) { return valid_utf8(file_name_bytes(task.input_path)); }

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

// Jobs that ffmpeg would "finish" without making what was asked for fail
// before it runs, with the reason; warnings are collected for the header.
std::optional<std::string> refuse_before_running(const SliceTask& task, const RunSettings& settings,
                                                 std::vector<std::string>& warnings) {
  if (!settings.make_m3u8) return std::nullopt;
  if (const auto placeholder = hls_placeholder(task, settings.ext))
    return "名称中的“" + valid_utf8(*placeholder) +
           "”会被 ffmpeg 的 HLS 封装器当作编号，切片无法按计划命名；请修改前缀或播放列表名，或关闭“生成 m3u8”。";
  if (is_fmp4(settings)) {
    // The init segment's name stands in a quoted attribute on one line.
    if (task.prefix.find_first_of("\"\r\n") != std::string::npos)
      return "fMP4 切片的初始化文件名不能含有换行或双引号；请修改前缀，或换用扩展名 ts。";
  } else if (to_lower(settings.ext) != "ts") {
    warnings.push_back(
        "警告：切片实际是 MPEG-TS 数据，扩展名却是 ." + valid_utf8(settings.ext) +
        "；部分播放器（如 ffplay、mpv、VLC）会拒绝这样的切片，建议使用 ts 或 mp4（mp4 写成 fMP4 切片）。");
  }
  return std::nullopt;
}

// ffmpeg's -y overwrites whatever its segment pattern or playlist names: one
// of the batch's inputs lying in the output folder under such a name would
// be lost. The input it would overwrite, if any.
std::optional<std::filesystem::path> input_in_the_way(
    const SliceTask& task, const RunSettings& settings,
    const std::unordered_map<std::string, std::vector<std::filesystem::path>>& inputs_by_folder) {
  const auto found = inputs_by_folder.find(case_free_key(task.outdir));
  if (found == inputs_by_folder.end()) return std::nullopt;
  const NamePattern segment = NamePattern::numbered_segment(task.prefix, settings.ext);
  const NamePattern playlist = NamePattern::wildcard(task.playlist_name);
  const NamePattern muxer_temporary = NamePattern::wildcard(task.playlist_name + ".tmp");
  const NamePattern init_segment = NamePattern::wildcard(init_segment_name(task, settings.ext));
  for (const std::filesystem::path& input : found->second) {
    const std::string name = file_name_bytes(input);
    if (segment.matches(name) || (is_fmp4(settings) && init_segment.matches(name)) ||
        (settings.make_m3u8 && !task.playlist_name.empty() &&
         (playlist.matches(name) || muxer_temporary.matches(name))))
      return input;
  }
  return std::nullopt;
}

// The folders a task cleans or writes: the shared out_slices above a
// per-input folder, then the output folder.
std::vector<std::filesystem::path> folders_to_lock(const SliceTask& task) {
  const std::filesystem::path parent = task.outdir.parent_path();
  if (file_name_bytes(parent) == OUTDIR_NAME) return {parent, task.outdir};
  return {task.outdir};
}

// The folders on the way to `folder` that do not exist yet, deepest first.
std::vector<std::filesystem::path> missing_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path at = folder; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
    if (std::filesystem::exists(std::filesystem::symlink_status(at, ec))) break;
    missing.push_back(at);
  }
  return missing;
}

// Removes those of the folders (deepest first) that hold nothing but the
// folder lock's file; the lock must be released.
void remove_if_empty(const std::vector<std::filesystem::path>& folders) {
  for (const std::filesystem::path& folder : folders) {
    std::error_code ec;
    const auto listing = native::list_folder(folder);
    const std::size_t count = listing ? listing->size() : 0;
    if (count == 1 && listing->front().name == FolderLock::kFileName)
      std::filesystem::remove(folder / FolderLock::kFileName, ec);
    else if (count > 0)
      return;
    if (!std::filesystem::remove(folder, ec)) return;
  }
}

// An error here is a failure outside any single job; it ends the batch.
Status run_tasks(SharedState& state, const Payload& p, const BatchTools& tools) {
  LogQueue& log = state.log_queue;
  const std::filesystem::path ffprobe = tools.find_ffprobe(p.ffmpeg);
  std::unordered_set<std::string> input_keys;
  std::unordered_map<std::string, std::vector<std::filesystem::path>> inputs_by_folder;
  for (const SliceTask& task : p.tasks) {
    // One key for "the same file" and "the same folder": a link is where it
    // leads, so an input that is a link into an output folder is the file
    // there.
    const std::string key = case_free_key(task.input_path);
    input_keys.insert(key);
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(task.input_path, ec), ec);
    if (ec) real = task.input_path;
    inputs_by_folder[path_bytes(path_from_bytes(key).parent_path())].push_back(real);
  }

  const RunSettings& settings = p.settings;
  std::size_t success = 0;
  std::vector<std::string> failed_names;
  const std::size_t total = p.tasks.size();
  for (std::size_t index = 1; index <= total; ++index) {
    if (state.stop_flag) break;
    const SliceTask& task = p.tasks[index - 1];
    state.progress.begin_file(static_cast<int>(index));
    std::vector<std::string> header{
        "",
        std::string(kRule96Dashes),
        "[" + std::to_string(index) + "/" + std::to_string(total) + "] 开始处理：" + name_of(task),
        "输入文件：" + path_display(task.input_path),
        "输出目录：" + path_display(task.outdir),
        "切片前缀：" + valid_utf8(task.prefix)};
    if (settings.make_m3u8) header.push_back("播放列表：" + valid_utf8(task.playlist_name));
    const auto fail_task = [&](const std::string& reason) {
      header.push_back("失败：" + reason);
      log.put_all(header);
      failed_names.push_back(name_of(task));
      state.progress.end_file(false, name_of(task));
    };

    // A pipe or a device would block ffmpeg, and every probe, in open().
    std::error_code ec;
    if (!std::filesystem::exists(task.input_path, ec) && !ec) {
      fail_task("输入文件已不存在（可能在开始后被移动或删除）：" + path_display(task.input_path));
      continue;
    }
    if (!std::filesystem::is_regular_file(task.input_path, ec)) {
      fail_task("输入不是普通文件（可能是管道、设备或文件夹），无法切片：" + path_display(task.input_path));
      continue;
    }
    if (const auto input = input_in_the_way(task, settings, inputs_by_folder)) {
      fail_task("本任务的切片或播放列表会覆盖输入文件 " + path_display(*input) + "；请先把它移出输出目录。");
      continue;
    }
    const std::vector<std::filesystem::path> created = missing_folders(task.outdir);
    if (auto made = make_output_folder(task); !made) return Error{made.error()};
    // One run at a time in every folder the job cleans or writes, from
    // clean-up to the last rename: the shared out_slices above a per-input
    // folder first, then the output folder.
    std::vector<FolderLock> locks;
    std::string busy;
    for (const std::filesystem::path& folder : folders_to_lock(task)) {
      FolderLock::Attempt locked = FolderLock::take(folder);
      if (!locked.lock) {
        busy = locked.busy ? "另一个切片任务正在使用输出目录 " + path_display(folder) + "，请等它结束后再试。"
                           : "无法锁定输出目录：" + valid_utf8(locked.error);
        break;
      }
      locks.push_back(std::move(*locked.lock));
    }
    if (!busy.empty()) {
      fail_task(busy);
      continue;
    }
    if (auto cleaned = cleanup_previous_outputs(task, settings, input_keys); !cleaned) return Error{cleaned.error()};
    auto command = build_command(task, settings, p.ffmpeg, ffprobe,
                                 [&](const std::filesystem::path& program, const std::filesystem::path& input) {
                                   return tools.probe(program, input, state.stop_flag);
                                 });
    if (!command) return Error{command.error()};

    std::vector<std::string> warnings;
    if (auto refusal = refuse_before_running(task, settings, warnings)) {
      fail_task(*refusal);
      continue;
    }
    header.insert(header.end(), warnings.begin(), warnings.end());
    if (!command->conversions.empty())
      header.push_back("严格切片为网页播放转换画面：" + join(command->conversions, "，") + "。");
    header.push_back("执行命令：");
    header.push_back(valid_utf8(display_command(*command, task)));
    log.put_all(header);

    const JobResult result = run_single_job(state, command->args, task, settings, command->playlist_path, input_keys,
                                            locks.back().native_handle());
    if (result == JobResult::stopped) break;
    if (result == JobResult::ok) {
      ++success;
    } else {
      failed_names.push_back(name_of(task));
      // A failed first run leaves no empty folders behind.
      locks.clear();
      remove_if_empty(created);
    }
    state.progress.end_file(result == JobResult::ok, name_of(task));
  }
  state.progress.end(state.stop_flag);

  std::string summary;
  if (state.stop_flag) {
    summary = "任务已停止，已完成 " + std::to_string(success) + " / " + std::to_string(total) + " 个文件。";
    log.put_all(std::vector<std::string>{"", summary});
    state.complete(false, summary);
  } else if (!failed_names.empty()) {
    summary =
        "批量完成：成功 " + std::to_string(success) + " 个，失败 " + std::to_string(failed_names.size()) + " 个。";
    log.put_all(std::vector<std::string>{"", summary, "失败文件：" + join(failed_names, "；")});
    state.complete(false, summary);
  } else {
    summary = "批量完成：共成功处理 " + std::to_string(success) + " 个文件。";
    log.put_all(std::vector<std::string>{"", summary});
    state.complete(true, summary);
  }
  return Done{};
}

}  // namespace

BatchTools BatchTools::real() {
  BatchTools tools;
  tools.find_ffprobe = [](const std::filesystem::path& ffmpeg) { return quillmar::find_ffprobe(ffmpeg); };
  tools.probe = [](const std::filesystem::path& ffprobe, const std::filesystem::path& input,
                   const std::atomic<bool>& stop) { return probe_video(ffprobe, input, &stop); };
  return tools;
}

std::vector<std::string> batch_banner(const Payload& p) {
  return {std::string(kRule96Equals),
          "准备开始切片，共 " + std::to_string(p.tasks.size()) + " 个文件",
          p.tasks.size() > 1 ? "默认输出目录：每个源文件目录下的 out_slices\\文件名"
                             : "默认输出目录：每个源文件目录下的 out_slices",
          "切片时长：" + duration_text(p.settings.seconds) + " 秒",
          "输出扩展名：" + valid_utf8(p.settings.ext),
          "生成 m3u8：" + yes_no(p.settings.make_m3u8),
          "严格切片：" + yes_no(p.settings.strict),
          "随机文件名：" + yes_no(p.settings.random_mode),
          std::string(kRule96Equals)};
}

void run_batch(SharedState& state, const Payload& payload, const BatchTools& tools) {
  std::string failure;
  state.progress.begin(static_cast<int>(payload.tasks.size()));
  try {
    const Status finished = run_tasks(state, payload, tools);
    if (finished) return;
    failure = finished.error();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  state.progress.end_file(false);
  state.progress.end(false);
  state.log_queue.put("\n异常：" + valid_utf8(failure));
  state.complete(false, "执行过程中出现异常，请查看日志。");
}

void start_batch_thread(std::shared_ptr<SharedState> state, Payload payload, BatchTools tools) {
  std::thread([state = std::move(state), payload = std::move(payload), tools = std::move(tools)] {
    run_batch(*state, payload, tools);
  }).detach();
}

}  // namespace quillmar
