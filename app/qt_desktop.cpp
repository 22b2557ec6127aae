/*
 * Carries out the window's dialogs, message boxes and folder opening with Qt's static functions
 * and the platform's file manager. The file choosers share file_dialog_filter(), and a cancelled
 * single choice becomes nullopt instead of Qt's empty string.
 */
#include "app/qt_desktop.hpp"

#include <QFileDialog>
#include <QMessageBox>

#include "base/os/file_manager.hpp"

QString file_dialog_filter(const std::vector<FileFilter>& filters) {
  QStringList parts;
  // "Video" with "*.mp4 *.mkv" becomes "Video (*.mp4 *.mkv)". The two-argument arg() fills both
  // places in one pass, so a "%2" inside a label stays as it is.
  for (const FileFilter& f : filters) parts << QStringLiteral("%1 (%2)").arg(f.label, f.patterns);
  return parts.join(QStringLiteral(";;"));
}

std::optional<QString> QtDesktop::open_file(QWidget* parent, const QString& title,
                                            const std::vector<FileFilter>& filters) {
  const QString chosen = QFileDialog::getOpenFileName(parent, title, QString(), file_dialog_filter(filters));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

QStringList QtDesktop::open_files(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters) {
  // Cancelling gives an empty list, which callers test for.
  return QFileDialog::getOpenFileNames(parent, title, QString(), file_dialog_filter(filters));
}

std::optional<QString> QtDesktop::open_folder(QWidget* parent, const QString& title) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, title);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

void QtDesktop::information(QWidget* parent, const QString& title, const QString& text) {
  // Blocks in a nested event loop, so the window's timers and queued calls still run meanwhile.
  QMessageBox::information(parent, title, text);
}

void QtDesktop::warning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void QtDesktop::error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

quillmar::Status QtDesktop::show_folder(const std::filesystem::path& folder) {
  return quillmar::open_in_file_manager(folder);
}
