#pragma once

namespace quillmar {

// Rules that differ between Windows and the other desktops take the platform
// as a parameter, so both sets of rules are testable on any build host.
enum class Platform { posix, windows };

#ifdef _WIN32
inline constexpr Platform HOST_PLATFORM = Platform::windows;
#else
inline constexpr Platform HOST_PLATFORM = Platform::posix;
#endif

// How a folder compares file names: byte for byte, or without regard to case
// (Windows, and the case-insensitive disks of other desktops).
enum class NameCase { exact, folded };

// The rule a platform's own disks follow.
constexpr NameCase name_case(Platform platform) {
  return platform == Platform::windows ? NameCase::folded : NameCase::exact;
}

inline constexpr NameCase HOST_NAME_CASE = name_case(HOST_PLATFORM);

}  // namespace quillmar
