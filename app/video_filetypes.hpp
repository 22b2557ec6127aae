#pragma once

#include <vector>

#include "app/desktop.hpp"
#include "base/platform.hpp"

// Any file. Qt reads "*.*" as "a name with a dot", which outside Windows would
// hide programs such as ffmpeg and videos named without a suffix.
inline FileFilter all_files_filter() {
  return {QStringLiteral("All"),
          quillmar::host_platform == quillmar::Platform::windows ? QStringLiteral("*.*") : QStringLiteral("*")};
}

// The filters both input file dialogs offer, in this order.
inline std::vector<FileFilter> video_filetypes() {
  return {{QStringLiteral("Video"),
           QStringLiteral("*.mp4 *.mkv *.mov *.avi *.flv *.webm *.m4v *.ts *.m2ts *.wmv *.mpg *.mpeg")},
          all_files_filter()};
}

// The one filter of the dialog that picks ffmpeg.
inline std::vector<FileFilter> ffmpeg_filetypes() {
  if constexpr (quillmar::host_platform == quillmar::Platform::windows)
    return {{QStringLiteral("Executable"), QStringLiteral("*.exe")}};
  else
    return {all_files_filter()};
}
