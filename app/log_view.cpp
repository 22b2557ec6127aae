#include "app/log_view.hpp"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <optional>

#include "app/texts.hpp"

namespace {

// Lines between two looks at the clock: well under a millisecond's work.
constexpr std::size_t LINES_PER_CLOCK_CHECK = 256;
// Text goes into the document in slices of about this many characters
// (some 3,000 lines, a few milliseconds' work). Each slice is a change of its
// own, laid out, and handed whole to assistive technology when it listens,
// within the tick that made it; so a flood never needs a second copy of
// itself in memory and a tick ends close to its budget.
constexpr qsizetype SLICE = 1 << 18;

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
    if (pending_.size() >= SLICE) flush();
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

LogView::LogView(quillmar::LogQueue& queue, QWidget* parent) : QPlainTextEdit(parent), queue_(queue) {
  setObjectName(QStringLiteral("txt"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAccessibleName(window_texts::log());
}

void LogView::add_line(const QString& text) {
  EndInsertion insertion(this);
  insertion.add_line(text.toStdString());
}

std::size_t LogView::drain(std::chrono::nanoseconds budget) {
  // Lines queued while this turn drains are taken in the same turn, until
  // the budget is spent; what is left waits, in order, for the next turn.
  QElapsedTimer clock;
  clock.start();
  std::size_t count = 0;
  std::optional<EndInsertion> insertion;
  for (;;) {
    if (backlog_.count == 0) backlog_ = queue_.take();
    if (backlog_.count == 0) break;
    if (!insertion) insertion.emplace(this);
    while (const auto line = backlog_.next()) {
      insertion->add_line(*line);
      if (++count % LINES_PER_CLOCK_CHECK == 0 && clock.nsecsElapsed() >= budget.count()) return count;
    }
  }
  return count;
}

QString LogView::cut_line_at(const QPoint& pos) const {
  const QTextBlock block = cursorForPosition(pos).block();
  if (!block.isValid() || blockBoundingGeometry(block).translated(contentOffset()).bottom() < pos.y()) return {};
  const QString line = block.text();
  const int needed = fontMetrics().horizontalAdvance(line) + 2 * static_cast<int>(document()->documentMargin());
  return needed > viewport()->width() ? line : QString();
}

bool LogView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QPlainTextEdit::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString line = cut_line_at(help->pos());
  if (line.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // As rich text, which a tooltip wraps to the screen.
    QToolTip::showText(help->globalPos(), QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>"),
                       viewport());
  }
  return true;
}

QSize LogView::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  const int lines = fontMetrics().lineSpacing() * 4 + static_cast<int>(document()->documentMargin() * 2);
  return {QPlainTextEdit::minimumSizeHint().width(), lines + margins.top() + margins.bottom()};
}

QSize LogView::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), minimumSizeHint().height()}; }
