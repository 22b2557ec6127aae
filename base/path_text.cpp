/*
 * Gives paths as text and in a resolved form for comparing.
 */
#include "base/path_text.hpp"

#include <system_error>

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace fs = std::filesystem;

std::string path_display(const fs::path& p) { return valid_utf8(path_bytes(p)); }

std::string file_name_bytes(const fs::path& p) { return path_bytes(p.filename()); }

fs::path real_path(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) absolute = p;
  // Parts that do not exist yet are kept and only normalised, so a file still to be created
  // resolves too.
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec) return absolute.lexically_normal();
  return canonical;
}

// Resolving first lets different spellings of one path share a key.
std::string case_free_key(const fs::path& p) { return to_lower(path_bytes(real_path(p))); }

}  // namespace quillmar
