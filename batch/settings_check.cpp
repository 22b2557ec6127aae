/*
 * Turns the user's raw fields into a Payload, returning at the first problem: inputs, duration,
 * extension, ladder, then ffmpeg. Tasks are planned last, from fields that have passed.
 */
#include "batch/settings_check.hpp"

#include <cmath>
#include <system_error>

#include "base/duration.hpp"
#include "base/text.hpp"
#include "batch/texts.hpp"
#include "ffmpeg/tool_location.hpp"
#include "planning/output_plan.hpp"

namespace quillmar {

Result<Payload> check_settings(const SettingsFields& fields) {
  namespace fs = std::filesystem;
  if (fields.inputs.empty()) return Error{texts::no_inputs()};

  for (const fs::path& input : fields.inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    // Tested before ec, because the library may set ec for a missing file too, which would then be
    // reported as unreadable.
    if (status.type() == fs::file_type::not_found) return Error{texts::input_missing(input)};
    if (ec) return Error{texts::input_unreadable(input)};
  }

  const auto seconds = read_typed_duration(fields.seconds);
  // Written as !(x > 0) so that NaN is refused along with zero and negatives.
  if (!seconds || !(*seconds > 0) || std::isinf(*seconds)) return Error{texts::bad_duration()};

  std::string ext = trim(halfwidth_letters_and_digits(fields.ext));
  // "..ts" becomes "ts"; for "..." the search gives npos, which min cuts to the size, so
  // everything goes and the next test refuses it.
  ext.erase(0, std::min(ext.find_first_not_of('.'), ext.size()));
  if (ext.empty()) return Error{texts::empty_extension()};

  LadderRequest ladder;
  if (!fields.ladder.empty()) {
    const auto parsed = parse_ladder(trim(halfwidth_letters_and_digits(fields.ladder)));
    if (!parsed) return Error{texts::bad_ladder(fields.ladder)};
    if (!fields.strict || !fields.make_m3u8) return Error{texts::ladder_needs_strict_playlist()};
    ladder = *parsed;
  }

  Payload payload;
  const std::string named = trim(fields.ffmpeg);
  // A blank name leaves nothing to insist on, so find_ffmpeg is used even with named_ffmpeg_only
  // set.
  if (fields.named_ffmpeg_only && !named.empty()) {
    const auto program = named_program(named);
    if (!program) return Error{texts::named_ffmpeg_missing(named)};
    payload.ffmpeg = *program;
  } else {
    payload.ffmpeg = find_ffmpeg(named);
    if (payload.ffmpeg.empty()) return Error{texts::no_ffmpeg()};
  }

  payload.tasks = build_slice_tasks(fields.inputs, fields.prefix, fields.playlist_name, fields.make_m3u8);
  payload.settings = {*seconds, ext, fields.strict, fields.make_m3u8, fields.random_mode, ladder};
  payload.jobs = fields.jobs;
  return payload;
}

}  // namespace quillmar
