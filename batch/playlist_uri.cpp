#include "batch/playlist_uri.hpp"

namespace quillmar {

namespace {

bool kept(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // ":" would make the first segment of a relative reference look like a
  // scheme, so it is encoded too.
  for (const char k : std::string_view("-._~!$&'()*+,;=@"))
    if (c == static_cast<unsigned char>(k)) return true;
  return false;
}

}  // namespace

std::string uri_path_segment(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (kept(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace quillmar
