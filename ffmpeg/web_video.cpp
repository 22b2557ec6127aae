#include "ffmpeg/web_video.hpp"

#include "ffmpeg/texts.hpp"

namespace quillmar {

namespace {

bool is_interlaced(const std::string& field_order) {
  return field_order == "tt" || field_order == "bb" || field_order == "tb" || field_order == "bt";
}

bool is_hdr(const std::string& transfer) { return transfer == "smpte2084" || transfer == "arib-std-b67"; }

bool is_web_format(const std::string& pix_fmt) { return pix_fmt == "yuv420p" || pix_fmt == "yuvj420p"; }

bool unknown(const std::string& value) { return value.empty() || value == "unknown" || value == "unspecified"; }

void add(std::string& list, const std::string& item, char separator = ',') {
  if (!list.empty()) list += separator;
  list += item;
}

constexpr const char* EVEN_SIZE = "scale=trunc(iw/2)*2:trunc(ih/2)*2";
constexpr const char* WEB_FORMAT = "format=yuv420p";

}  // namespace

WebVideo web_video(const VideoFacts& facts) {
  WebVideo out;
  // Nothing known of the source: both conversions are safe and cost nothing
  // on a source that needs neither.
  if (!facts.known) {
    out.filters = std::string(EVEN_SIZE) + "," + WEB_FORMAT;
    out.conversions = {texts::even_size_any(), texts::web_format_any()};
    return out;
  }
  if (is_interlaced(facts.field_order)) {
    add(out.filters, "bwdif=mode=send_frame:deint=interlaced");
    out.conversions.push_back(texts::deinterlaced());
  }
  const bool hdr = is_hdr(facts.color_transfer);
  if (hdr) {
    // zscale needs to know where it starts from; HDR video that does not
    // say is BT.2020 in limited range.
    std::string params;
    if (unknown(facts.color_primaries)) add(params, "color_primaries=bt2020", ':');
    if (unknown(facts.color_space)) add(params, "colorspace=bt2020nc", ':');
    if (unknown(facts.color_range)) add(params, "range=tv", ':');
    if (!params.empty()) add(out.filters, "setparams=" + params);
    add(out.filters,
        "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
        "zscale=t=bt709:m=bt709:r=tv");
    out.conversions.push_back(texts::tone_mapped());
  }
  if (facts.width % 2 != 0 || facts.height % 2 != 0) {
    add(out.filters, EVEN_SIZE);
    out.conversions.push_back(texts::even_size(facts.width, facts.height));
  }
  if (hdr || !is_web_format(facts.pix_fmt)) {
    add(out.filters, WEB_FORMAT);
    if (!is_web_format(facts.pix_fmt)) out.conversions.push_back(texts::to_web_format(facts.pix_fmt));
  }
  return out;
}

namespace {

// Browsers take MP3 from MPEG-TS segments (hls.js rewraps them) but not in
// fMP4.
bool unplayable(const InputStream& stream, bool fmp4) {
  if (stream.kind == "Video") return !(stream.codec == "h264" && is_web_format(stream.pix_fmt));
  return stream.kind == "Audio" && stream.codec != "aac" && (fmp4 || stream.codec != "mp3");
}

}  // namespace

std::string copy_playback_warning(const std::vector<InputStream>& mapped, bool fmp4) {
  std::vector<std::string> unplayable_streams;
  bool hevc = false;
  for (const InputStream& stream : mapped) {
    if (!unplayable(stream, fmp4)) continue;
    if (stream.kind == "Video") {
      unplayable_streams.push_back(texts::unplayable_video(stream.codec, stream.pix_fmt));
      hevc = stream.codec == "hevc";
    } else {
      unplayable_streams.push_back(texts::unplayable_audio(stream.codec));
    }
  }
  if (unplayable_streams.empty()) return {};
  return texts::copy_playback_warning(unplayable_streams, hevc, fmp4);
}

namespace {

// What of H.264's picture web players do not take, from its pixel format:
// its bit depth and its chroma ("10 位 4:2:2"); the format's name when
// neither tells.
std::string picture_property(const std::string& pix_fmt) {
  std::string property;
  for (const char* depth : {"9", "10", "12", "14", "16"})
    for (const char* order : {"le", "be", ""})
      if (pix_fmt.ends_with(std::string("p") + depth + order)) property = std::string(depth) + " 位";
  for (const auto& [plane, chroma] : {std::pair{"444", "4:4:4"}, {"422", "4:2:2"}, {"440", "4:4:0"}, {"411", "4:1:1"}})
    if (pix_fmt.find(plane) != std::string::npos) {
      if (!property.empty()) property += ' ';
      property += chroma;
    }
  return property.empty() ? pix_fmt : property;
}

}  // namespace

std::string copy_playback_kind(const std::vector<InputStream>& mapped, bool fmp4) {
  std::vector<std::string> what;
  for (const InputStream& stream : mapped) {
    if (!unplayable(stream, fmp4)) continue;
    // Browsers play H.264; it is the picture's format they do not.
    if (stream.kind == "Video" && stream.codec == "h264")
      what.push_back(texts::picture_property_kind(picture_property(stream.pix_fmt)));
    else
      what.push_back(stream.codec);
  }
  return texts::copy_playback_kind(what);
}

}  // namespace quillmar
