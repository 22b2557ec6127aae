#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// A file name as one path segment of a relative URI reference (RFC 3986), as
// a playlist line must be: unreserved characters, sub-delimiters and "@" stay,
// every other byte (space, "%", "#", "?", ":", line breaks, non-ASCII) is
// percent-encoded. So a name starting with "#" is not read as a comment, and
// "a%20b" still names the file a%20b.
std::string uri_path_segment(std::string_view name);

}  // namespace quillmar
