#include "base/file_ops.hpp"

namespace quillmar::file_ops {

namespace fs = std::filesystem;

// The C++ library reports errno values here, which describe() reads.
std::error_code create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec;
}

std::error_code rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
}

}  // namespace quillmar::file_ops
