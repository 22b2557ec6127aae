#include "ffmpeg/web_video.hpp"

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
    out.conversions = {"尺寸取偶数", "8 位 4:2:0"};
    return out;
  }
  if (is_interlaced(facts.field_order)) {
    add(out.filters, "bwdif=mode=send_frame:deint=interlaced");
    out.conversions.emplace_back("去隔行");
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
    out.conversions.emplace_back("HDR 色调映射为 SDR（BT.709）");
  }
  if (facts.width % 2 != 0 || facts.height % 2 != 0) {
    add(out.filters, EVEN_SIZE);
    out.conversions.emplace_back("尺寸 " + std::to_string(facts.width) + "×" + std::to_string(facts.height) +
                                 " 取偶数");
  }
  if (hdr || !is_web_format(facts.pix_fmt)) {
    add(out.filters, WEB_FORMAT);
    if (!is_web_format(facts.pix_fmt))
      out.conversions.emplace_back((facts.pix_fmt.empty() ? std::string("未知") : facts.pix_fmt) + " 转为 8 位 4:2:0");
  }
  return out;
}

std::string copy_playback_warning(const std::vector<InputStream>& mapped, bool fmp4) {
  std::string line;
  bool hevc = false;
  for (const InputStream& stream : mapped) {
    std::string unplayable;
    if (stream.kind == "Video" && !(stream.codec == "h264" && is_web_format(stream.pix_fmt))) {
      unplayable = "视频是 " + stream.codec + (stream.pix_fmt.empty() ? "" : "（" + stream.pix_fmt + "）");
      hevc = stream.codec == "hevc";
    } else if (stream.kind == "Audio" && stream.codec != "aac" && stream.codec != "mp3") {
      unplayable = "音频是 " + stream.codec;
    }
    if (!unplayable.empty()) line += (line.empty() ? "警告：" : "，") + unplayable;
  }
  if (line.empty()) return {};
  line +=
      "，原样复制进切片后，网页播放器（hls.js、Chrome、Firefox、安卓浏览器）无法播放；"
      "勾选“严格按秒切片”可转为所有浏览器都能播放的 8 位 H.264 与 AAC。";
  if (hevc)
    line += fmp4 ? "fMP4 切片中的 HEVC 只有苹果设备（Safari）能播放。"
                 : "若只需苹果设备（Safari）播放，也可把扩展名改为 mp4，写成苹果要求的 fMP4 切片。";
  return line;
}

std::string left_out_line(const std::vector<InputStream>& left_out) {
  if (left_out.empty()) return {};
  std::string names;
  for (const InputStream& stream : left_out) {
    std::string kind = stream.kind;
    if (stream.attached_pic)
      kind = "封面图";
    else if (kind == "Video")
      kind = "视频";
    else if (kind == "Audio")
      kind = "音频";
    else if (kind == "Subtitle")
      kind = "字幕";
    else if (kind == "Data")
      kind = "数据";
    else if (kind == "Attachment")
      kind = "附件";
    if (!names.empty()) names += "、";
    names += kind + " #" + stream.id + "（" + stream.codec + "）";
  }
  return "未切入的轨道：" + names + "。只切入第一条视频和第一条音频，其余轨道不在切片中。";
}

}  // namespace quillmar
