#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace quillmar {

// The first usable rate in ffprobe's output lines ("num/den" or a plain
// number), or 0.
double parse_fps_output(std::string_view output);

// Asks ffprobe for the first video stream's frame rate; every failure gives
// 0. The probe ends (and gives 0) when `stop` is set or after
// kProbeTimeLimit, so that an input that blocks can never hang a batch.
inline constexpr std::chrono::seconds kProbeTimeLimit{30};
double probe_fps(const std::filesystem::path& ffprobe, const std::filesystem::path& input_path,
                 const std::atomic<bool>* stop = nullptr);

using FpsProbe = std::function<double(const std::filesystem::path&, const std::filesystem::path&)>;

}  // namespace quillmar
