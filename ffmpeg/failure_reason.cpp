#include "ffmpeg/failure_reason.hpp"

#include <array>

#include "base/text.hpp"
#include "ffmpeg/progress.hpp"
#include "ffmpeg/texts.hpp"

namespace quillmar {

namespace {

struct Cause {
  std::string_view says;  // what ffmpeg writes
  std::string_view means;
};

// Most telling first: a full disk also makes the muxer fail, a missing
// index also makes the input unreadable.
constexpr std::array CAUSES{
    Cause{"No space left on device", texts::DISK_FULL},
    Cause{"Permission denied", texts::NO_PERMISSION},
    Cause{"File name too long", texts::NAME_TOO_LONG},
    // A file that is no video at all: the demuxer guessed from its name.
    Cause{"misdetection possible", texts::UNREADABLE_INPUT},
    Cause{"moov atom not found", texts::NO_INDEX},
    Cause{"Invalid data found when processing input", texts::UNREADABLE_INPUT},
    Cause{"matches no streams", texts::NO_VIDEO},
    Cause{"does not contain any stream", texts::NO_VIDEO},
    Cause{"not currently supported in container", texts::CODEC_DOES_NOT_FIT},
    Cause{"Could not find tag for codec", texts::CODEC_DOES_NOT_FIT},
    Cause{"Decoder (codec", texts::NO_DECODER},
    Cause{"No such filter", texts::NO_FILTER},
    Cause{"Unknown encoder", texts::NO_ENCODER},
    Cause{"No such file or directory", texts::NO_SUCH_FILE},
};

// ffmpeg's closing words, which say that it failed but not why.
bool says_nothing(std::string_view line) {
  return line.empty() || line == "Conversion failed!" || line.starts_with("Exiting normally") ||
         line.starts_with("video:") || line.starts_with("Press [q]") ||
         line.find("frames left in the queue") != std::string_view::npos ||
         line.find("Qavg:") != std::string_view::npos;
}

// A quoted line is kept short: 300 bytes, cut at a character boundary.
std::string in_quotes(const std::string& line) {
  constexpr std::size_t LONGEST = 300;
  if (line.size() <= LONGEST) return "“" + line + "”";
  std::size_t cut = LONGEST;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return "“" + line.substr(0, cut) + "……”";
}

bool reads_as_an_error(std::string_view line) {
  for (const std::string_view word : {"rror", "nvalid", "No such", "ailed", "annot", "not found", "nsupported"})
    if (line.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

bool is_progress_line(std::string_view line) { return read_progress_line(line).kind == ProgressLine::Kind::progress; }

std::string failure_reason(const std::vector<std::string>& last_lines, const std::string& first_error) {
  for (const Cause& cause : CAUSES) {
    for (auto line = last_lines.rbegin(); line != last_lines.rend(); ++line)
      if (line->find(cause.says) != std::string::npos) return texts::reason(cause.means);
    if (first_error.find(cause.says) != std::string::npos) return texts::reason(cause.means);
  }
  if (const std::string text = trim(first_error); !text.empty()) return texts::ffmpeg_reported(in_quotes(text));
  // The first error of ffmpeg's last words names the cause; those after it
  // are its consequences. Without one, its last message.
  std::string last;
  for (const std::string& line : last_lines) {
    const std::string text = trim(line);
    if (says_nothing(text) || is_progress_line(text)) continue;
    if (reads_as_an_error(text)) return texts::ffmpeg_reported(in_quotes(text));
    last = text;
  }
  if (last.empty()) return {};
  return texts::ffmpeg_last_said(in_quotes(last));
}

}  // namespace quillmar
