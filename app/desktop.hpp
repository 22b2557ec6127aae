#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.hpp"

class QWidget;

// One file-dialog filter: a label and its space-separated patterns.
struct FileFilter {
  QString label;
  QString patterns;
};

// Every dialog, message box and hand-over to the desktop the window makes.
// The program uses the Qt one; tests script their own.
class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual std::optional<QString> open_file(QWidget* parent, const QString& title,
                                           const std::vector<FileFilter>& filters) = 0;
  virtual QStringList open_files(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<QString> open_folder(QWidget* parent, const QString& title) = 0;

  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;

  virtual quillmar::Status show_folder(const std::filesystem::path& folder) = 0;
};
