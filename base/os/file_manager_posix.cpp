/*
 * Hands the folder to the desktop's own opener, `open` on macOS and `xdg-open` elsewhere, as a
 * detached process.
 */
#include "base/os/file_manager.hpp"
#include "base/os/process.hpp"
#include "base/path_text.hpp"

namespace quillmar {

Status open_in_file_manager(const std::filesystem::path& folder) {
#ifdef __APPLE__
  return start_detached({"open", path_bytes(folder)});
#else
  return start_detached({"xdg-open", path_bytes(folder)});
#endif
}

}  // namespace quillmar
