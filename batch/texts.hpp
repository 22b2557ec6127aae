#pragma once

#include <filesystem>
#include <string>

// The batch layer's user-facing lines, exactly as the window and the log
// show them.
namespace quillmar::texts {

// Start's refusals, in the order they are checked.
std::string no_inputs();
std::string input_missing(const std::filesystem::path& input);
std::string input_unreadable(const std::filesystem::path& input);
std::string bad_duration();
std::string empty_extension();
std::string no_ffmpeg();

}  // namespace quillmar::texts
