/*
 * Collects facts about a job from the lines ffmpeg prints. The free functions each read one kind
 * of line, and OutputFacts::feed decides by the current section which of them to apply. Streams
 * described under the input heading are stored with their ids; the mapping section adds the ids in
 * use, and mapped and left_out compare the two. Lines must be fed in the order ffmpeg prints them,
 * since headings switch the section and the first foreign line after the mapping ends the reading
 * of sections for good.
 */
#include "ffmpeg/output_facts.hpp"

#include <cmath>
#include <cstdlib>

#include "base/text.hpp"

namespace quillmar {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "0:1" at the start of `text`, digits on both sides; its length, or 0.
std::size_t stream_id_length(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_digit(text[at])) ++at;
  if (at == 0 || at >= text.size() || text[at] != ':') return 0;
  // Start of the second number: "0:1[0x2]" gives a length of 3, while "0:" has no digit here and
  // gives 0.
  const std::size_t second = ++at;
  while (at < text.size() && is_digit(text[at])) ++at;
  return at == second ? 0 : at;
}

// The fields of a stream's description, split at commas outside brackets.
std::vector<std::string_view> top_level_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  // "h264 (High), yuv420p(tv, progressive), 25 fps" gives three fields, as the comma after "tv"
  // stands at depth 1. A closing bracket without an opening one leaves the depth at 0, so later
  // commas still split.
  int depth = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(' || text[i] == '[') ++depth;
    if ((text[i] == ')' || text[i] == ']') && depth > 0) --depth;
    if (text[i] == ',' && depth == 0) {
      fields.push_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  fields.push_back(text.substr(begin));
  return fields;
}

}  // namespace

// Each search starts from the previous match, so the marks must stand in this order; the name is
// what lies between the last two, and an empty name counts as none.
std::optional<std::string> private_stream_codec(std::string_view line) {
  static constexpr std::string_view MUXER = "[mpegts @ ";
  static constexpr std::string_view CODEC = ", codec ";
  static constexpr std::string_view PRIVATE = ", is muxed as a private data stream";
  const std::size_t muxer = line.find(MUXER);
  if (muxer == std::string_view::npos) return std::nullopt;
  const std::size_t codec = line.find(CODEC, muxer);
  if (codec == std::string_view::npos) return std::nullopt;
  const std::size_t name = codec + CODEC.size();
  const std::size_t end = line.find(PRIVATE, name);
  if (end == std::string_view::npos || end == name) return std::nullopt;
  if (line.substr(muxer, codec - muxer).find("] Stream ") == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(name, end - name));
}

std::optional<int> displaymatrix_rotation(std::string_view line) {
  static constexpr std::string_view ROTATION = "displaymatrix: rotation of ";
  const std::size_t at = line.find(ROTATION);
  if (at == std::string_view::npos) return std::nullopt;
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  const std::string number(line.substr(at + ROTATION.size()));
  char* end = nullptr;
  const double degrees = std::strtod(number.c_str(), &end);
  // strtod also accepts "nan" and "inf", and a huge value would not fit an int; both are refused
  // before the rounding.
  if (end == number.c_str() || !std::isfinite(degrees) || std::fabs(degrees) > 1e6) return std::nullopt;
  return static_cast<int>(std::lround(degrees));
}

std::optional<InputStream> read_input_stream(std::string_view line) {
  static constexpr std::string_view STREAM = "Stream #";
  const std::string text = trim(line);
  if (!text.starts_with(STREAM)) return std::nullopt;
  const std::string_view rest = std::string_view(text).substr(STREAM.size());
  const std::size_t id_length = stream_id_length(rest);
  if (id_length == 0) return std::nullopt;
  // "[0x2](eng)" may follow the id, then ": Kind: description".
  const std::size_t kind_at = rest.find(": ", id_length);
  if (kind_at == std::string_view::npos) return std::nullopt;
  const std::size_t kind_end = rest.find(':', kind_at + 2);
  if (kind_end == std::string_view::npos) return std::nullopt;
  InputStream stream;
  stream.id = std::string(rest.substr(0, id_length));
  stream.kind = std::string(rest.substr(kind_at + 2, kind_end - kind_at - 2));
  // A kind is a single word; text with a space between the two colons is some other message.
  if (stream.kind.empty() || stream.kind.find(' ') != std::string::npos) return std::nullopt;
  // Skips the colon and the space after it. When the colon ends the line, kind_end + 2 lies past
  // the end and substr would throw, hence the min.
  const std::string_view description = rest.substr(std::min(kind_end + 2, rest.size()));
  const std::vector<std::string_view> fields = top_level_fields(description);
  const std::string_view first = fields.front();
  stream.codec = std::string(first.substr(0, std::min(first.find(' '), first.size())));
  // At verbose level "1 reference frame" stands before the pixel format.
  std::size_t format_field = 1;
  while (format_field < fields.size() && fields[format_field].find(" reference frame") != std::string_view::npos)
    ++format_field;
  if (stream.kind == "Video" && format_field < fields.size()) {
    const std::string format = trim(fields[format_field]);
    stream.pix_fmt = format.substr(0, std::min(format.find('('), format.size()));
  }
  stream.attached_pic = description.find("(attached pic)") != std::string_view::npos;
  return stream;
}

void OutputFacts::feed(std::string_view line) {
  // Runs before the section check because the muxer's warning may come after the mapping has
  // ended. The first codec found is kept.
  if (!uncarried_) uncarried_ = private_stream_codec(line);
  if (section_ == Section::after) return;
  // ffmpeg indents with spaces; a view keeps the many progress lines cheap.
  std::string_view text = line;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Headings are tested before the section's own lines, so a new heading also ends an input block
  // or a mapping.
  if (text.starts_with("Input #")) {
    section_ = Section::input;
  } else if (text.starts_with("Output #")) {
    section_ = Section::output;
  } else if (text.starts_with("Stream mapping:")) {
    section_ = Section::mapping;
    mapping_known_ = true;
  } else if (section_ == Section::mapping) {
    // "Stream #0:1 -> #0:1 (copy)"; the first other line ends the mapping.
    const std::size_t arrow = text.find(" -> ");
    // 8 is the length of "Stream #". In "Stream #0:1 -> #0:1 (copy)" the arrow is at 11, which
    // leaves "0:1", the same form as InputStream::id.
    const auto stream = text.starts_with("Stream #") && arrow != std::string_view::npos
                            ? std::optional<std::string>(text.substr(8, arrow - 8))
                            : std::nullopt;
    if (stream)
      mapped_ids_.insert(*stream);
    else
      section_ = Section::after;
  } else if (section_ == Section::input) {
    if (const auto stream = read_input_stream(text)) {
      streams_.push_back(*stream);
      const bool video = stream->kind == "Video";
      // Decided anew at each stream line, so that a display matrix printed below an audio stream,
      // a cover picture or a second video does not change rotation_.
      in_mapped_video_ = video && !video_seen_ && !stream->attached_pic;
      video_seen_ = video_seen_ || in_mapped_video_;
    } else if (in_mapped_video_) {
      if (const auto degrees = displaymatrix_rotation(text)) rotation_ = degrees;
    }
  }
}

// The result follows the order of the input's streams, not that of the mapping.
std::vector<InputStream> OutputFacts::mapped() const {
  std::vector<InputStream> out;
  for (const InputStream& stream : streams_)
    if (mapped_ids_.count(stream.id)) out.push_back(stream);
  return out;
}

std::vector<InputStream> OutputFacts::left_out() const {
  std::vector<InputStream> out;
  // Before the mapping is printed no id is in the set, and every stream would look left out.
  if (!mapping_known_) return out;
  for (const InputStream& stream : streams_)
    if (!mapped_ids_.count(stream.id)) out.push_back(stream);
  return out;
}

}  // namespace quillmar
