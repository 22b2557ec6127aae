#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// A segment's file name as a playlist line. ffmpeg's HLS demuxer, and every
// local player built on it, opens a local entry by its bytes and never
// decodes "%"; web players read the line as a URI reference. Written raw, a
// name plays in both, so only what cannot stand raw in a line is encoded:
// "%" (which a URI decodes), "#" (a comment at the start, a fragment inside),
// "?" (a query) and the control bytes below 0x20 and 0x7F (line breaks).
std::string playlist_entry(std::string_view name);

// Whether playlist_entry changes the name: such an entry plays in web
// players, but local players look for a file of the encoded name.
bool entry_is_encoded(std::string_view name);

// Every byte percent-encoded: a form no raw name can be mistaken for.
std::string percent_encode_all(std::string_view name);

// Percent-decoding of an entry this program wrote; a "%" that does not start
// a valid escape stays as it is.
std::string decode_entry(std::string_view entry);

}  // namespace quillmar
