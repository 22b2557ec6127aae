/*
 * Lists the chosen paths in rows that cannot be selected, at a height worked out from the font and
 * style. The constructor measures one row and stores the preferred height for sizeHint();
 * show_paths() then replaces the rows.
 */
#include "app/input_list.hpp"

#include <QStringList>

#include "app/path_qt.hpp"
#include "app/texts.hpp"

namespace {

constexpr int ROWS = 7;
// On a short screen, once the log has given way.
constexpr int FEWEST_ROWS = 3;

}  // namespace

InputList::InputList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("lst_inputs"));
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUniformItemSizes(true);
  setAccessibleName(window_texts::inputs());
  // The view's own row height, measured on a stand-in row.
  addItem(QStringLiteral("X"));
  // Without a row sizeHintForRow() returns -1, so this must come before clear(). A 20 px row, no
  // spacing and a 1 px frame give 20 * 7 + 2 = 142 px, and 62 px at the least.
  const int row_height = sizeHintForRow(0) + spacing() * 2;
  clear();
  height_ = row_height * ROWS + frameWidth() * 2;
  setMinimumHeight(row_height * FEWEST_ROWS + frameWidth() * 2);
  setMaximumHeight(height_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize InputList::sizeHint() const { return {QListWidget::sizeHint().width(), height_}; }

void InputList::show_paths(const std::vector<std::filesystem::path>& paths) {
  clear();
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(paths.size()));
  for (const std::filesystem::path& p : paths) rows << path_to_qt(p);
  addItems(rows);
}
