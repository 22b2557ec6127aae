/*
 * Replaces modal dialogs and message boxes with queues and records, so that a test can drive them
 * without a user. A test queues its answers before it triggers an action; each open call notes its
 * title and filters, then takes the front answer of its own queue. Boxes and folder requests are
 * appended in call order for the test to read afterwards.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/desktop.hpp"

// Answers dialogs from a script and records every box and request.
class ScriptedDesktop final : public Desktop {
 public:
  struct Box {
    QString kind;
    QString title;
    QString text;
  };
  struct Dialog {
    QString title;
    std::vector<FileFilter> filters;
  };

  // One queue per kind of dialog: an answer left in one is never used by another.
  std::deque<std::optional<QString>> file_answers;
  std::deque<QStringList> files_answers;
  std::deque<std::optional<QString>> folder_answers;
  std::vector<Dialog> dialogs;
  std::vector<Box> boxes;
  std::vector<std::filesystem::path> shown_folders;
  // While set, each show_folder call fails with this text; nothing here resets it.
  std::optional<QString> show_folder_error;

  std::optional<QString> open_file(QWidget*, const QString& title, const std::vector<FileFilter>& filters) override {
    dialogs.push_back({title, filters});
    return take(file_answers);
  }
  QStringList open_files(QWidget*, const QString& title, const std::vector<FileFilter>& filters) override {
    dialogs.push_back({title, filters});
    return take(files_answers);
  }
  std::optional<QString> open_folder(QWidget*, const QString& title) override {
    dialogs.push_back({title, {}});
    return take(folder_answers);
  }
  void information(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"information", title, text});
  }
  void warning(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"warning", title, text});
  }
  void error(QWidget*, const QString& title, const QString& text) override { boxes.push_back({"error", title, text}); }
  quillmar::Status show_folder(const std::filesystem::path& folder) override {
    // Recorded before the error check, so a refused request is listed too.
    shown_folders.push_back(folder);
    if (show_folder_error) return quillmar::Error{show_folder_error->toStdString()};
    return quillmar::Done{};
  }

 private:
  // An unscripted dialog is cancelled.
  template <typename T>
  static T take(std::deque<T>& answers) {
    // With an empty queue this value is returned as it is: nullopt for a file or folder, an empty
    // list for several files.
    T answer{};
    if (!answers.empty()) {
      answer = std::move(answers.front());
      answers.pop_front();
    }
    return answer;
  }
};
