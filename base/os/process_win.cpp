#include <windows.h>

#include <shellapi.h>

#include <mutex>
#include <thread>
#include <vector>

#include "base/command_line.hpp"
#include "base/os/process.hpp"
#include "base/os/windows_error.hpp"
#include "base/path_text.hpp"
#include "base/wide_text.hpp"

namespace quillmar {

namespace {

std::wstring widen(std::string_view text) { return bytes_to_wide<wchar_t>(text); }

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  void reset(HANDLE h = nullptr) {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// The jobs of the running children, for ending them on the way out.
std::mutex jobs_mutex;
std::vector<HANDLE> running_jobs;
bool closing = false;

// A job that ends every process in it when its last handle closes: Stop
// ends the child's whole tree, and so does this program's end, however it
// ends.
Result<Handle> kill_on_close_job() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.get()) return Error{describe_windows_error(GetLastError(), "CreateJobObject")};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return Error{describe_windows_error(GetLastError(), "SetInformationJobObject")};
  return job;
}

SECURITY_ATTRIBUTES inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// A pipe whose write end the child inherits and whose read end it does not.
Result<std::pair<Handle, Handle>> make_pipe() {
  SECURITY_ATTRIBUTES sa = inheritable();
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return Error{describe_windows_error(GetLastError(), "CreatePipe")};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  return std::pair<Handle, Handle>{Handle(read), Handle(write)};
}

struct Standard {
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

// The child gets exactly the three standard handles and no other handle of
// ours, through an explicit inheritance list, and no console window: ffmpeg
// and ffprobe are console programs started from a program without one.
Result<PROCESS_INFORMATION> create(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                   const Standard& standard, HANDLE job = nullptr) {
  if (args.empty()) return Error{"empty command"};
  std::wstring command_line = widen(format_command(args, Platform::windows));

  HANDLE list[3];
  DWORD count = 0;
  for (HANDLE h : {standard.input, standard.output, standard.error}) {
    bool seen = false;
    for (DWORD i = 0; i < count; ++i) seen = seen || list[i] == h;
    if (h && h != INVALID_HANDLE_VALUE && !seen) list[count++] = h;
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return Error{describe_windows_error(GetLastError(), "InitializeProcThreadAttributeList")};
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list, count * sizeof(HANDLE), nullptr,
                            nullptr);

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = standard.input;
  info.StartupInfo.hStdOutput = standard.output;
  info.StartupInfo.hStdError = standard.error;
  info.lpAttributeList = attributes;

  // A child that goes into a job starts suspended, so that nothing it starts
  // can escape the job before it is in.
  PROCESS_INFORMATION process{};
  const BOOL ok = CreateProcessW(
      nullptr, command_line.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | (job ? CREATE_SUSPENDED : 0),
      nullptr, dir.empty() ? nullptr : dir.c_str(), &info.StartupInfo, &process);
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!ok) return Error{describe_windows_error(error, args[0])};
  if (job) {
    if (!AssignProcessToJobObject(job, process.hProcess)) {
      const DWORD refused = GetLastError();
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return Error{describe_windows_error(refused, "AssignProcessToJobObject")};
    }
    ResumeThread(process.hThread);
  }
  CloseHandle(process.hThread);
  return process;
}

Result<ExitStatus> wait_for(HANDLE process) {
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0)
    return Error{describe_windows_error(GetLastError(), "WaitForSingleObject")};
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return Error{describe_windows_error(GetLastError(), "GetExitCodeProcess")};
  return static_cast<ExitStatus>(code);  // unsigned: 0xC0000005 is 3221225477
}

class WindowsMergedChild final : public MergedChild {
 public:
  WindowsMergedChild(HANDLE process, Handle output, Handle job)
      : process_(process), output_(std::move(output)), job_(std::move(job)) {
    std::lock_guard lock(jobs_mutex);
    running_jobs.push_back(job_.get());
  }

  // Closing the job ends whatever of the tree is left.
  ~WindowsMergedChild() override {
    {
      std::lock_guard lock(jobs_mutex);
      std::erase(running_jobs, job_.get());
    }
    output_.reset();
    std::lock_guard lock(mutex_);
    if (!waited_) {
      TerminateJobObject(job_.get(), 1);
      WaitForSingleObject(process_.get(), INFINITE);
    }
  }

  Result<std::size_t> read(char* buffer, std::size_t size) override {
    DWORD n = 0;
    if (ReadFile(output_.get(), buffer, static_cast<DWORD>(size), &n, nullptr)) return static_cast<std::size_t>(n);
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return std::size_t{0};
    return Error{describe_windows_error(error, "ReadFile")};
  }

  Result<ExitStatus> wait() override {
    Result<ExitStatus> status = wait_for(process_.get());
    std::lock_guard lock(mutex_);
    waited_ = true;
    return status;
  }

  bool has_exited() override { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

  // The process handle stays open until this object goes, so the id it
  // names can never be another process's.
  void terminate() override {
    std::lock_guard lock(mutex_);
    if (!waited_) TerminateJobObject(job_.get(), 1);
  }

  void kill() override { terminate(); }

 private:
  Handle process_;
  Handle output_;
  Handle job_;
  std::mutex mutex_;
  bool waited_ = false;
};

Result<Handle> null_device() {
  SECURITY_ATTRIBUTES sa = inheritable();
  HANDLE h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Error{describe_windows_error(GetLastError(), "NUL")};
  return Handle(h);
}

void drain(HANDLE pipe, std::string& sink) {
  char buffer[16384];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink.append(buffer, n);
}

}  // namespace

void end_all_children() {
  std::lock_guard lock(jobs_mutex);
  closing = true;
  for (HANDLE job : running_jobs) TerminateJobObject(job, 1);
}

void end_children_on_signals() {}

std::optional<std::filesystem::path> startable_folder(const std::filesystem::path& wanted) {
  // The folder, its final backslash and the terminating null in MAX_PATH.
  constexpr std::size_t LONGEST = MAX_PATH - 2;
  const std::wstring& path = wanted.native();
  if (path.size() <= LONGEST) return wanted;
  const std::wstring extended = L"\\\\?\\" + path;
  const DWORD size = GetShortPathNameW(extended.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring short_form(size, L'\0');
  const DWORD written = GetShortPathNameW(extended.c_str(), short_form.data(), size);
  if (written == 0 || written >= size) return std::nullopt;
  short_form.resize(written);
  if (short_form.starts_with(L"\\\\?\\")) short_form.erase(0, 4);
  if (short_form.size() > LONGEST) return std::nullopt;
  return std::filesystem::path(short_form);
}

Result<std::unique_ptr<MergedChild>> start_merged(const MergedSpawn& spawn) {
  {
    std::lock_guard lock(jobs_mutex);
    if (closing) return Error{"the program is closing: " + (spawn.args.empty() ? std::string() : spawn.args[0])};
  }
  auto job = kill_on_close_job();
  if (!job) return Error{job.error()};
  auto input = null_device();
  if (!input) return Error{input.error()};
  auto pipe = make_pipe();
  if (!pipe) return Error{pipe.error()};
  auto& [read_end, write_end] = pipe.value();
  auto process = create(spawn.args, spawn.working_dir, {input->get(), write_end.get(), write_end.get()}, job->get());
  if (!process) return Error{process.error()};
  write_end.reset();
  return std::unique_ptr<MergedChild>(
      std::make_unique<WindowsMergedChild>(process->hProcess, std::move(read_end), std::move(job.value())));
}

Result<CapturedRun> run_captured(const std::vector<std::string>& args, const RunLimits& limits) {
  auto out = make_pipe();
  if (!out) return Error{out.error()};
  auto err = make_pipe();
  if (!err) return Error{err.error()};
  // Our own standard input, passed on as an inheritable copy.
  Handle input;
  if (HANDLE own = GetStdHandle(STD_INPUT_HANDLE); own && own != INVALID_HANDLE_VALUE) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
      input.reset(copy);
  }
  auto process = create(args, {}, {input.get(), out->second.get(), err->second.get()});
  if (!process) return Error{process.error()};
  Handle handle(process->hProcess);
  out->second.reset();
  err->second.reset();

  // Both pipes are drained at once so that neither can fill up and stall the
  // child.
  CapturedRun run;
  std::thread error_reader([&] { drain(err->first.get(), run.err); });
  std::thread output_reader([&] { drain(out->first.get(), run.out); });
  // A child blocked in opening its input writes nothing: the limits are
  // looked at while it runs, and end it when they say so.
  std::string failure;
  const auto deadline = std::chrono::steady_clock::now() + limits.time_limit;
  while (WaitForSingleObject(handle.get(), 50) == WAIT_TIMEOUT) {
    const bool stopped = limits.stop && *limits.stop;
    if (stopped || (limits.time_limit.count() > 0 && std::chrono::steady_clock::now() >= deadline)) {
      TerminateProcess(handle.get(), 1);
      failure = stopped ? "stopped: " + args[0] : "time limit reached: " + args[0];
      break;
    }
  }
  output_reader.join();
  error_reader.join();
  if (!failure.empty()) {
    WaitForSingleObject(handle.get(), INFINITE);
    return Error{failure};
  }
  const auto status = wait_for(handle.get());
  if (!status) return Error{status.error()};
  run.status = status.value();
  return run;
}

}  // namespace quillmar
