#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// The shortest decimal that reads back as `value`; exponent form ("1e-05",
// "1e+16") below 1e-4 and from 1e16 up, otherwise positional with at least
// one digit after the point ("10.0"). Infinity is "inf".
std::string duration_text(double value);

// Reads plain decimal notation after trimming: optional sign, digits with an
// optional point (digits on at least one side), optional exponent. Nothing
// else is a number. Too large gives infinity, too small gives 0.
std::optional<double> read_duration(std::string_view text);

// A duration as a user types it: read_duration, where the full-width digits
// ０–９ and full stop ． that Chinese input methods give count as their ASCII
// forms. Nothing else is read beyond read_duration.
std::optional<double> read_typed_duration(std::string_view text);

}  // namespace quillmar
