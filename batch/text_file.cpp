#include "batch/text_file.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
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
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (out) return Done{};
  const Error error = stream_error(path);
  std::error_code ignored;
  fs::remove(path, ignored);
  return error;
}

}  // namespace quillmar
