/*
 * Converts between paths and byte strings without re-encoding, since POSIX paths already are
 * bytes.
 */
#include <string>

#include "base/path_text.hpp"

namespace quillmar {

std::string path_bytes(const std::filesystem::path& p) { return p.native(); }

std::filesystem::path path_from_bytes(std::string_view bytes) { return std::filesystem::path(std::string(bytes)); }

}  // namespace quillmar
