#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <chrono>
#include <optional>

#include "app/progress_row.hpp"
#include "app/simple_slicer_gui.hpp"

namespace {

constexpr int kPollMs = 80;
// A tick stops once it has spent this long, leaving the rest of a flood to
// the ticks that follow right after the event loop's turn, so the window
// keeps answering input, repaints and assistive technology.
constexpr std::chrono::milliseconds kTickBudget{30};
// Lines between two looks at the clock: well under a millisecond's work.
constexpr std::size_t kLinesPerClockCheck = 256;
// Text goes into the document in slices of about this many characters
// (some 3,000 lines, a few milliseconds' work). Each slice is a change of its
// own, laid out, and handed whole to assistive technology when it listens,
// within the tick that made it; so a flood never needs a second copy of
// itself in memory and a tick ends close to its budget.
constexpr qsizetype kSlice = 1 << 18;

// Insertions at the very end of the document, after anything the user
// typed, followed by one scroll to the end.
class EndInsertion {
 public:
  explicit EndInsertion(QPlainTextEdit* txt) : txt_(txt), cursor_(txt->document()) {
    cursor_.movePosition(QTextCursor::End);
  }
  ~EndInsertion() {
    flush();
    QScrollBar* bar = txt_->verticalScrollBar();
    bar->setValue(bar->maximum());
  }

  // Appends one line and, unless it already ends with one, a line break.
  void add_line(std::string_view line) {
    const qsizetype start = pending_.size();
    pending_.resize(start + static_cast<qsizetype>(line.size()) + 1);
    QChar* end = decoder_.appendToBuffer(pending_.data() + start,
                                         QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    if (line.empty() || line.back() != '\n') *end++ = QLatin1Char('\n');
    pending_.truncate(end - pending_.data());
    if (pending_.size() >= kSlice) flush();
  }

 private:
  void flush() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_);
    pending_.clear();
  }

  QPlainTextEdit* txt_;
  QTextCursor cursor_;
  QStringDecoder decoder_{QStringDecoder::Utf8};
  QString pending_;
};

}  // namespace

void SimpleSlicerGUI::_log(const QString& text) {
  EndInsertion insertion(txt);
  insertion.add_line(text.toStdString());
}

std::size_t SimpleSlicerGUI::_drain_log_queue(std::chrono::nanoseconds budget) {
  // Lines queued while this tick drains are taken in the same tick, until
  // the budget is spent; what is left waits, in order, for the next tick.
  QElapsedTimer clock;
  clock.start();
  std::size_t count = 0;
  std::optional<EndInsertion> insertion;
  for (;;) {
    if (log_backlog_.count == 0) log_backlog_ = log_queue.take();
    if (log_backlog_.count == 0) break;
    if (!insertion) insertion.emplace(txt);
    while (const auto line = log_backlog_.next()) {
      insertion->add_line(*line);
      if (++count % kLinesPerClockCheck == 0 && clock.nsecsElapsed() >= budget.count()) return count;
    }
  }
  return count;
}

void SimpleSlicerGUI::_poll_log() {
  _drain_log_queue(kTickBudget);
  progress_row->show_view(shared_->progress.view());
  // With lines left over, the next tick comes at once; one millisecond
  // rather than none, so that timers which fell due meanwhile run first.
  QTimer::singleShot(log_backlog_.count > 0 ? 1 : kPollMs, this, &SimpleSlicerGUI::_poll_log);
}

void SimpleSlicerGUI::clear_log() { txt->clear(); }
