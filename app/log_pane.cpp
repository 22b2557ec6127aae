#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"

namespace {

constexpr int kPollMs = 80;

void append_line(QString& out, const QString& line) {
  out += line;
  if (!line.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
}

// One insertion at the very end of the document, after anything the user
// typed, then one scroll to the end.
void insert_at_end(QPlainTextEdit* txt, const QString& text) {
  QTextCursor cursor(txt->document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  cursor.insertText(text);
  cursor.endEditBlock();
  QScrollBar* bar = txt->verticalScrollBar();
  bar->setValue(bar->maximum());
}

}  // namespace

void SimpleSlicerGUI::_log(const QString& text) {
  QString out;
  append_line(out, text);
  insert_at_end(txt, out);
}

void SimpleSlicerGUI::_poll_log() {
  // Lines queued while this tick drains are taken in the same tick.
  QString out;
  for (auto lines = log_queue.take_all(); !lines.empty(); lines = log_queue.take_all()) {
    for (const std::string& line : lines) append_line(out, utf8_to_qt(line));
  }
  if (!out.isEmpty()) insert_at_end(txt, out);
  QTimer::singleShot(kPollMs, this, &SimpleSlicerGUI::_poll_log);
}

void SimpleSlicerGUI::clear_log() { txt->clear(); }
