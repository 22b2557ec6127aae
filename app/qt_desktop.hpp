#pragma once

#include "app/desktop.hpp"

// The filters as a Qt file dialog reads them: "Label (patterns);;…".
QString file_dialog_filter(const std::vector<FileFilter>& filters);

// Qt's own dialogs and message boxes, and the platform's file manager.
class QtDesktop final : public Desktop {
 public:
  std::optional<QString> open_file(QWidget* parent, const QString& title,
                                   const std::vector<FileFilter>& filters) override;
  QStringList open_files(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters) override;
  std::optional<QString> open_folder(QWidget* parent, const QString& title) override;
  void information(QWidget* parent, const QString& title, const QString& text) override;
  void warning(QWidget* parent, const QString& title, const QString& text) override;
  void error(QWidget* parent, const QString& title, const QString& text) override;
  quillmar::Status show_folder(const std::filesystem::path& folder) override;
};
