#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <optional>

#include "app/simple_slicer_gui.hpp"

namespace {

constexpr int kPollMs = 80;
// Text goes into the document in slices of about this many characters, so a
// flood never needs a second copy of itself in memory; smaller ones while
// assistive technology is told of every change.
constexpr qsizetype kSlice = 1 << 20;
constexpr qsizetype kAccessibleSlice = 1 << 18;

// One edit at the very end of the document, after anything the user typed,
// followed by one scroll to the end. While assistive technology listens, the
// editor hands every change's whole text to it; each slice is then a change
// of its own, so no change is larger than a slice.
class EndInsertion {
 public:
  explicit EndInsertion(QPlainTextEdit* txt)
      : txt_(txt), cursor_(txt->document()), one_block_(!QAccessible::isActive()) {
    cursor_.movePosition(QTextCursor::End);
    if (one_block_) cursor_.beginEditBlock();
  }
  ~EndInsertion() {
    flush();
    if (one_block_) cursor_.endEditBlock();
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
    if (pending_.size() >= (one_block_ ? kSlice : kAccessibleSlice)) flush();
  }

 private:
  void flush() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_);
    pending_.clear();
  }

  QPlainTextEdit* txt_;
  QTextCursor cursor_;
  const bool one_block_;
  QStringDecoder decoder_{QStringDecoder::Utf8};
  QString pending_;
};

}  // namespace

void SimpleSlicerGUI::_log(const QString& text) {
  EndInsertion insertion(txt);
  insertion.add_line(text.toStdString());
}

std::size_t SimpleSlicerGUI::_drain_log_queue() {
  // Lines queued while this tick drains are taken in the same tick.
  std::size_t count = 0;
  std::optional<EndInsertion> insertion;
  for (;;) {
    const quillmar::LogQueue::Taken taken = log_queue.take();
    if (taken.count == 0) break;
    if (!insertion) insertion.emplace(txt);
    count += taken.count;
    taken.for_each([&](std::string_view line) { insertion->add_line(line); });
  }
  return count;
}

void SimpleSlicerGUI::_poll_log() {
  _drain_log_queue();
  QTimer::singleShot(kPollMs, this, &SimpleSlicerGUI::_poll_log);
}

void SimpleSlicerGUI::clear_log() { txt->clear(); }
