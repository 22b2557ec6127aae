#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "app/path_qt.hpp"
#include "app/simple_slicer_gui.hpp"

namespace {

constexpr int kPollMs = 80;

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
  insert_at_end(txt, text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
}

std::size_t SimpleSlicerGUI::_drain_log_queue() {
  // Lines queued while this tick drains are taken in the same tick.
  // Joined as UTF-8 first: one conversion per tick instead of one per line.
  std::string out;
  std::size_t count = 0;
  for (;;) {
    const std::vector<std::string> lines = log_queue.take_all();
    if (lines.empty()) break;
    count += lines.size();
    for (const std::string& line : lines) {
      out += line;
      if (line.empty() || line.back() != '\n') out += '\n';
    }
  }
  if (!out.empty()) insert_at_end(txt, utf8_to_qt(out));
  return count;
}

void SimpleSlicerGUI::_poll_log() {
  _drain_log_queue();
  QTimer::singleShot(kPollMs, this, &SimpleSlicerGUI::_poll_log);
}

void SimpleSlicerGUI::clear_log() { txt->clear(); }
