#include "base/os/program_folder.hpp"

#ifdef __APPLE__
#include <cstdint>
#include <mach-o/dyld.h>
#include <string>
#endif
#include <system_error>

namespace quillmar {

namespace {

#ifdef __APPLE__
std::filesystem::path own_program_file() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(path.c_str(), ec);
  return ec ? std::filesystem::path() : resolved;
}
#else
// The process file systems that name the running program: Linux and its
// emulations, then FreeBSD's and NetBSD's. Elsewhere nothing, so the search
// beside the program finds nothing.
std::filesystem::path own_program_file() {
  for (const char* link : {"/proc/self/exe", "/proc/curproc/file", "/proc/curproc/exe"}) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(link, ec);
    if (!ec) return resolved;
  }
  return {};
}
#endif

}  // namespace

std::filesystem::path current_program_folder() { return own_program_file().parent_path(); }

}  // namespace quillmar
