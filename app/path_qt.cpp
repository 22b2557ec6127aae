#include "app/path_qt.hpp"

#include <QFile>

#include "planning/path_text.hpp"

std::filesystem::path path_from_qt(const QString& text) {
#ifdef _WIN32
  return std::filesystem::path(text.toStdWString()).make_preferred();
#else
  const QByteArray bytes = QFile::encodeName(text);
  return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString path_to_qt(const std::filesystem::path& path) { return utf8_to_qt(quillmar::path_display(path)); }
