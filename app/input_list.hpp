#pragma once

#include <QListWidget>
#include <filesystem>
#include <vector>

// The selected videos, one row each, in a list seven rows tall (three on a
// screen too short for seven). It only shows the selection: its rows cannot
// be selected or removed.
class InputList : public QListWidget {
  Q_OBJECT

 public:
  explicit InputList(QWidget* parent = nullptr);

  // Replaces the rows by the paths' string forms, in order.
  void show_paths(const std::vector<std::filesystem::path>& paths);

  QSize sizeHint() const override;

 private:
  int height_ = 0;  // seven rows
};
