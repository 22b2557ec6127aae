#pragma once

#include <QStringList>
#include <string_view>
#include <vector>

#include "app/desktop.hpp"
#include "base/platform.hpp"
#include "planning/input_files.hpp"

// Any file. Qt reads "*.*" as "a name with a dot", which outside Windows would
// hide programs such as ffmpeg and videos named without a suffix.
inline FileFilter all_files_filter() {
  return {QStringLiteral("All"),
          quillmar::HOST_PLATFORM == quillmar::Platform::windows ? QStringLiteral("*.*") : QStringLiteral("*")};
}

// The filters both input file dialogs offer, in this order: the videos the
// folder scan accepts, then any file.
inline std::vector<FileFilter> video_filetypes() {
  QStringList patterns;
  for (const std::string_view suffix : quillmar::VIDEO_SUFFIXES)
    patterns << QLatin1Char('*') + QLatin1String(suffix.data(), static_cast<qsizetype>(suffix.size()));
  return {{QStringLiteral("Video"), patterns.join(QLatin1Char(' '))}, all_files_filter()};
}

// The one filter of the dialog that picks ffmpeg.
inline std::vector<FileFilter> ffmpeg_filetypes() {
  if constexpr (quillmar::HOST_PLATFORM == quillmar::Platform::windows)
    return {{QStringLiteral("Executable"), QStringLiteral("*.exe")}};
  else
    return {all_files_filter()};
}
