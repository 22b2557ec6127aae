#pragma once

#include <vector>

#include "app/desktop.hpp"

// The filters both input file dialogs offer, in this order.
inline std::vector<FileFilter> video_filetypes() {
  return {{QStringLiteral("Video"), QStringLiteral("*.mp4 *.mkv *.mov *.avi *.flv *.webm *.m4v *.ts *.m2ts *.wmv *.mpg *.mpeg")},
          {QStringLiteral("All"), QStringLiteral("*.*")}};
}
