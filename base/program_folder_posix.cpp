/*
 * Cuts the file name off the running program's own path.
 */
#include "base/posix_spawn_support.hpp"
#include "base/program_folder.hpp"

namespace quillmar {

std::filesystem::path current_program_folder() { return spawn_support::own_program_file().parent_path(); }

}  // namespace quillmar
