/*
 * Converts between paths and byte strings, UTF-8 on Windows and the native bytes elsewhere, and
 * builds the lower-cased keys by which folders are compared.
 */
#include "planning/path_text.hpp"

#include <system_error>

#include "planning/text.hpp"
#include "planning/utf8.hpp"

namespace quillmar {

std::string path_bytes(const fs::path& p) {
#ifdef _WIN32
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
#else
  return p.native();
#endif
}

fs::path path_from_bytes(std::string_view bytes) {
#ifdef _WIN32
  return fs::path(std::u8string(bytes.begin(), bytes.end()));
#else
  return fs::path(std::string(bytes));
#endif
}

std::string path_display(const fs::path& p) { return valid_utf8(path_bytes(p)); }

std::string file_name_bytes(const fs::path& p) { return path_bytes(p.filename()); }

std::string case_free_key(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) absolute = p;
  // weakly_canonical resolves links in the part that exists, so a folder not yet created still
  // gets a key. On an error the path is only tidied as text.
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec) canonical = absolute.lexically_normal();
  return to_lower(path_bytes(canonical));
}

}  // namespace quillmar
