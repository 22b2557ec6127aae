/*
 * Converts between Qt strings and file system paths, through wide characters on Windows and
 * encoded bytes elsewhere.
 */
#include "app/path_qt.hpp"

#include <QFile>

#include "base/path_text.hpp"
#include "base/platform.hpp"

std::filesystem::path path_from_qt(const QString& text) {
  if constexpr (quillmar::HOST_PLATFORM == quillmar::Platform::windows) {
    // Dialogs may answer with forward slashes; the string form has backslashes.
    return std::filesystem::path(text.toStdWString()).make_preferred();
  } else {
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
}

// For display only: replaced bytes mean the text may not convert back to the same path.
QString path_to_qt(const std::filesystem::path& path) { return utf8_to_qt(quillmar::path_display(path)); }
