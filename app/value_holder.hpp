#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QString>

// A setting bound to its widget: it holds its value until the widget exists,
// and from then on reading it gives the widget's current content.
class TextVar {
 public:
  explicit TextVar(QString initial = {}) : value_(std::move(initial)) {}

  void bind(QLineEdit* entry) {
    entry_ = entry;
    entry_->setText(value_);
  }
  QString get() const { return entry_ ? entry_->text() : value_; }
  void set(const QString& value) {
    value_ = value;
    if (entry_) entry_->setText(value);
  }

 private:
  QString value_;
  QLineEdit* entry_ = nullptr;
};

class FlagVar {
 public:
  explicit FlagVar(bool initial = false) : value_(initial) {}

  void bind(QCheckBox* box) {
    box_ = box;
    box_->setChecked(value_);
  }
  bool get() const { return box_ ? box_->isChecked() : value_; }
  void set(bool value) {
    value_ = value;
    if (box_) box_->setChecked(value);
  }

 private:
  bool value_;
  QCheckBox* box_ = nullptr;
};
