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

}  // namespace quillmar
