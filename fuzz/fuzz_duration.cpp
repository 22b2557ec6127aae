// Duration text and the duration reader round-trip both ways.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/duration.hpp"

// Uses the same bytes twice, as a duration text and as the raw bits of a double; std::abort is
// what reports a mismatch to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = quillmar::read_duration(text); value && std::isfinite(*value)) {
    const auto again = quillmar::read_duration(quillmar::duration_text(*value));
    if (!again || *again != *value) std::abort();
  }
  if (size >= sizeof(double)) {
    double d = 0;
    std::memcpy(&d, data, sizeof d);
    if (std::isfinite(d)) {
      const auto back = quillmar::read_duration(quillmar::duration_text(d));
      // -0.0 compares equal to 0.0, so the sign needs its own check.
      if (!back || *back != d || std::signbit(*back) != std::signbit(d)) std::abort();
    }
  }
  return 0;
}
