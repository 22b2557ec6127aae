#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

// A path chosen in a Qt dialog, as the file system names it.
std::filesystem::path path_from_qt(const QString& text);

// A path's string form for display (invalid bytes as U+FFFD).
QString path_to_qt(const std::filesystem::path& path);

inline QString utf8_to_qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
