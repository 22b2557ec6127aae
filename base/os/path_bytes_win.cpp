#include <string>

#include "base/path_text.hpp"
#include "base/wide_text.hpp"

namespace quillmar {

// Through the one converter: a name holding a lone surrogate (NTFS allows
// it) makes path::u8string() throw, but survives this round trip.
std::string path_bytes(const std::filesystem::path& p) { return wide_to_bytes(std::wstring_view(p.native())); }

std::filesystem::path path_from_bytes(std::string_view bytes) {
  return std::filesystem::path(bytes_to_wide<wchar_t>(bytes));
}

}  // namespace quillmar
