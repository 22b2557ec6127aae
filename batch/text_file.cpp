#include "batch/text_file.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/os/file_ops.hpp"
#include "base/os/system_error.hpp"
#include "base/path_text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace fs = std::filesystem;

namespace {

// "{system description}: {path}" for a stream operation that just failed; the
// C library's errno still holds its reason.
Error stream_error(const fs::path& path) {
  const int reason = errno;
  return Error{describe_errno(reason ? reason : EIO, path_display(path))};
}

}  // namespace

Result<std::string> read_file_contents(const fs::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return stream_error(path);
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return stream_error(path);
  return content.str();
}

Status write_new_file(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec)))
    return Error{"无法写入临时文件，它的位置被一个文件夹占用：" + path_display(path)};
  fs::remove(path, ec);  // a link goes, not what it points to
  if (const std::error_code error = file_ops::create_new(path, content))
    return Error{describe(error, path_display(path))};
  return Done{};
}

}  // namespace quillmar
