#include "base/path_text.hpp"

#include <system_error>

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace fs = std::filesystem;

std::string path_display(const fs::path& p) { return valid_utf8(path_bytes(p)); }

std::string file_name_bytes(const fs::path& p) { return path_bytes(p.filename()); }

std::string case_free_key(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) absolute = p;
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec) canonical = absolute.lexically_normal();
  return to_lower(path_bytes(canonical));
}

}  // namespace quillmar
