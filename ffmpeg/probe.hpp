#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace quillmar {

// The first usable rate in ffprobe's output lines ("num/den" or a plain
// number), or 0.
double parse_fps_output(std::string_view output);

// Asks ffprobe for the first video stream's frame rate; every failure gives 0.
double probe_fps(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path);

using FpsProbe = std::function<double(const std::filesystem::path&, const std::filesystem::path&)>;

}  // namespace quillmar
