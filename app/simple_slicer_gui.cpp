/*
 * Builds the main window and keeps its view of a batch current. The constructor seeds the var_
 * holders with the defaults, then _build_ui makes the widgets and binds each holder to its own,
 * after which the widget's content is the value that handlers read. Toggle handlers keep dependent
 * controls in step with the checkboxes. From the first call on, _poll_log rearms itself by timer
 * and brings log lines and progress from session_ to the screen. The widgets must exist before
 * ffmpeg detection and the first poll, since both reach into them.
 */
#include "app/simple_slicer_gui.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <chrono>

#include "app/input_list.hpp"
#include "app/layout_helpers.hpp"
#include "app/log_view.hpp"
#include "app/path_qt.hpp"
#include "app/program_icon.hpp"
#include "app/progress_row.hpp"
#include "app/settings_area.hpp"
#include "app/texts.hpp"
#include "app/window_size.hpp"
#include "batch/settings_check.hpp"
#include "planning/output_plan.hpp"

namespace {

constexpr int PAD = 8;
// The pause between ticks while the log has no backlog, counted from the end of one tick, so a
// tick that takes 20 ms is followed by the next about 100 ms after it began.
constexpr int POLL_MS = 80;
// A tick stops once it has spent this long, leaving the rest of a flood to
// the ticks that follow right after the event loop's turn, so the window
// keeps answering input, repaints and assistive technology.
constexpr std::chrono::milliseconds TICK_BUDGET{30};

// Hands back the same pointer with its own type, so a widget can be made, named and stored or
// added in one expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// What the fields show until the user changes them, as the command line's
// options start.
const quillmar::SettingsFields& defaults() {
  // Built on the first call and then shared, so the constructor's initialisers all read from one
  // object.
  static const quillmar::SettingsFields DEFAULT_FIELDS;
  return DEFAULT_FIELDS;
}

// Labels given the same number of characters start their entries at the same column. It is a
// minimum only: a longer text still widens its label.
QLabel* fixed_label(const QString& text, int chars) {
  auto* label = new QLabel(text);
  label->setMinimumWidth(layout::char_width(label, chars));
  return label;
}

// With chars at 0 the width is left to the layout, as for paths and the prefix. Any other value
// fixes it, so the entry neither grows nor shrinks with the window.
QLineEdit* entry(int chars = 0, bool read_only = false) {
  auto* e = new QLineEdit;
  e->setReadOnly(read_only);
  if (chars) {
    // The frame is counted on both sides, plus 6 pixels of slack: a style with a frame of 2 gives
    // 2 * 2 + 6 = 10 pixels on top of the characters.
    const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 6;
    e->setFixedWidth(layout::char_width(e, chars) + frame);
  }
  return e;
}

QPushButton* button(const QString& text) {
  auto* b = new QPushButton(text);
  b->setAccessibleName(text);
  return b;
}

QCheckBox* check(const QString& text) {
  auto* c = new QCheckBox(text);
  c->setAccessibleName(text);
  return c;
}

QGroupBox* group(const QString& title) {
  auto* g = new QGroupBox(title);
  // Screen readers would otherwise name a group inside a group by its parent.
  g->setAccessibleName(title);
  auto* box = new QVBoxLayout(g);
  // The group adds no margins or spacing of its own, because the rows and blocks put into it are
  // given their padding one by one.
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return g;
}

// The unchecked cast holds only for groups made by group(), which installs a QVBoxLayout. A box
// with another layout must not be passed here.
QVBoxLayout* body(QGroupBox* g) { return static_cast<QVBoxLayout*>(g->layout()); }

// Between a label's text and its entry, however narrow the label.
constexpr int LABEL_GAP = 6;

// The label names its entry for assistive technology.
QLabel* label_for(QLabel* label, QWidget* buddy) {
  label->setBuddy(buddy);
  label->setContentsMargins(0, 0, LABEL_GAP, 0);
  return label;
}

}  // namespace

// The holders take their start values here, before any widget exists; bind() copies them into the
// widgets later. The output folder starts as the preview for an empty selection. The task bar is
// not kept by the window but passed on through _build_ui to the progress row.
SimpleSlicerGUI::SimpleSlicerGUI(std::unique_ptr<Desktop> desktop, quillmar::BatchTools batch_tools, QWidget* parent,
                                 std::unique_ptr<Taskbar> taskbar)
    : QMainWindow(parent),
      session_(std::move(batch_tools)),
      var_input_summary(window_texts::no_inputs()),
      var_outdir(utf8_to_qt(quillmar::build_outdir_preview({}))),
      var_seconds(utf8_to_qt(defaults().seconds)),
      var_ext(utf8_to_qt(defaults().ext)),
      var_prefix(utf8_to_qt(defaults().prefix)),
      var_random(defaults().random_mode),
      var_make_m3u8(defaults().make_m3u8),
      var_playlist_name(utf8_to_qt(defaults().playlist_name)),
      var_strict(defaults().strict),
      var_ladder(false),
      var_ffmpeg(),
      desktop_(std::move(desktop)) {
  setWindowTitle(QStringLiteral("Quillmar"));
  setWindowIcon(program_icon());
  const QScreen* on = screen();
  // Without a screen an empty size goes in, so window_sizes has to cope with that case too.
  const WindowSizes sizes = window_sizes(on ? on->availableGeometry().size() : QSize());
  resize(sizes.initial);
  setMinimumSize(sizes.minimum);

  // The order matters: detection writes to the log view when it finds nothing, and the poll uses
  // both the log view and the progress row, all of which _build_ui creates.
  _build_ui(std::move(taskbar));
  _autodetect_ffmpeg();
  _poll_log();
}

SimpleSlicerGUI::~SimpleSlicerGUI() {
  // The batch goes with the window: a worker that is still running no longer
  // waits for the log to be read, and its end is told to a window that is
  // still whole.
  session_.end();
}

// Puts the parts together from top to bottom. The builders in the braced list run from left to
// right, which is also their order on screen.
void SimpleSlicerGUI::_build_ui(std::unique_ptr<Taskbar> taskbar) {
  auto* root = new QWidget;
  setCentralWidget(root);
  auto* window_column = new QVBoxLayout(root);
  window_column->setContentsMargins(PAD, PAD, PAD, PAD);
  window_column->setSpacing(0);
  // Everything but the buttons, the progress and the log stands in a column
  // that scrolls on short screens.
  auto* controls = new QWidget;
  auto* frame = new QVBoxLayout(controls);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  window_column->addWidget(named(new SettingsArea(controls), "settings_area"));
  for (QGroupBox* part : {_build_inputs(), _build_settings(), _build_ffmpeg()})
    layout::add_block(frame, part, PAD, PAD, PAD);

  // The buttons stay in sight below the column.
  _build_buttons(layout::add_row(window_column, PAD, 0, PAD));

  // The batch's progress, in a row of its own that stays hidden (taking no
  // room) until the first Start.
  progress_row = named(new ProgressRow(*this, std::move(taskbar)), "progress_row");
  progress_row->setContentsMargins(PAD, 0, PAD, PAD);
  window_column->addWidget(progress_row);

  layout::add_block(window_column, _build_log(), PAD, PAD, PAD, 1);

  // The checkboxes got their start values before their handlers were connected, so no signal has
  // set the dependent controls yet. These calls do it once, and must stay after the builders
  // because they use the entries made there.
  _on_toggle_m3u8();
  _on_toggle_random();
}

QGroupBox* SimpleSlicerGUI::_build_inputs() {
  auto* inputs = group(window_texts::inputs());
  auto* row = layout::add_row(body(inputs), PAD, PAD, 4);
  auto* summary = named(entry(0, true), "ent_input_summary");
  // The entry is read-only for the user, so its text changes through var_input_summary.
  var_input_summary.bind(summary);
  layout::add(row, label_for(fixed_label(window_texts::input_source(), 10), summary));
  layout::add(row, summary, 0, 0, 1);
  auto* single = named(button(window_texts::pick_one()), "btn_pick_input");
  auto* several = named(button(window_texts::pick_several()), "btn_pick_inputs");
  auto* folder = named(button(window_texts::pick_folder()), "btn_pick_input_dir");
  auto* clear = named(button(window_texts::clear_inputs()), "btn_clear_inputs");
  for (QPushButton* b : {single, several, folder, clear}) layout::add(row, b, 6, 6);
  connect(single, &QPushButton::clicked, this, &SimpleSlicerGUI::pick_input);
  connect(several, &QPushButton::clicked, this, &SimpleSlicerGUI::pick_inputs);
  connect(folder, &QPushButton::clicked, this, &SimpleSlicerGUI::pick_input_dir);
  connect(clear, &QPushButton::clicked, this, &SimpleSlicerGUI::clear_inputs);

  auto* counts = layout::add_row(body(inputs), PAD, 0, 6);
  // Kept as a member, like the list below, so that the count can be changed after the window is
  // built; it starts at zero to match the empty selection.
  lbl_input_count = named(new QLabel(window_texts::chosen_count(0)), "lbl_input_count");
  layout::add(counts, lbl_input_count);
  layout::add(counts, new QLabel(window_texts::folder_scan_note()), 12, 12);
  counts->addStretch(1);

  lst_inputs = new InputList;
  layout::add_block(body(inputs), lst_inputs, PAD, 0, PAD);
  return inputs;
}

// Each checkbox is bound before its handler is connected, so setting the start value calls no
// handler while later widgets are still missing.
QGroupBox* SimpleSlicerGUI::_build_settings() {
  auto* basic = group(window_texts::basic_settings());
  auto* outdir_row = layout::add_row(body(basic), PAD, 4, 4);
  auto* outdir = named(entry(0, true), "ent_outdir");
  var_outdir.bind(outdir);
  layout::add(outdir_row, label_for(fixed_label(window_texts::output_folder(), 10), outdir));
  layout::add(outdir_row, outdir, 0, 0, 1);
  auto* open = named(button(window_texts::open()), "btn_open");
  layout::add(outdir_row, open, 6, 6);
  connect(open, &QPushButton::clicked, this, &SimpleSlicerGUI::open_outdir);

  auto* duration_row = layout::add_row(body(basic), PAD, 4, 4);
  auto* seconds = named(entry(10), "ent_seconds");
  var_seconds.bind(seconds);
  auto* ext = named(entry(10), "ent_ext");
  var_ext.bind(ext);
  layout::add(duration_row, label_for(fixed_label(window_texts::seconds(), 10), seconds));
  layout::add(duration_row, seconds);
  layout::add(duration_row, label_for(new QLabel(window_texts::extension()), ext), 16);
  layout::add(duration_row, ext);
  layout::add(duration_row, new QLabel(window_texts::duration_note()), 8, 8);
  duration_row->addStretch(1);

  auto* prefix_row = layout::add_row(body(basic), PAD, 4, 4);
  ent_prefix = named(entry(), "ent_prefix");
  var_prefix.bind(ent_prefix);
  layout::add(prefix_row, label_for(fixed_label(window_texts::prefix(), 10), ent_prefix));
  layout::add(prefix_row, ent_prefix, 0, 0, 1);
  layout::add(prefix_row, new QLabel(window_texts::prefix_note()), 8, 8);
  auto* random = named(check(window_texts::random_names()), "chk_random");
  var_random.bind(random);
  layout::add(prefix_row, random, 12);
  connect(random, &QCheckBox::toggled, this, &SimpleSlicerGUI::_on_toggle_random);

  auto* m3u8 = group(window_texts::playlist_group());
  {
    auto* row = layout::add_row(body(m3u8), PAD, 4, 4);
    auto* make = named(check(window_texts::make_playlist()), "chk_make_m3u8");
    var_make_m3u8.bind(make);
    layout::add(row, make);
    // The handler uses ent_playlist, which is made only on the next line. That works because the
    // box already has its start value and nothing toggles it in between.
    connect(make, &QCheckBox::toggled, this, &SimpleSlicerGUI::_on_toggle_m3u8);
    ent_playlist = named(entry(24), "ent_playlist");
    var_playlist_name.bind(ent_playlist);
    layout::add(row, label_for(new QLabel(window_texts::playlist_name()), ent_playlist), 18);
    layout::add(row, ent_playlist);
    layout::add(row, new QLabel(window_texts::playlist_note()), 8, 8);
    row->addStretch(1);
  }
  layout::add_block(body(basic), m3u8, PAD, PAD, 6);

  auto* strict_row = layout::add_row(body(basic), PAD, 4, 4);
  auto* strict = named(check(window_texts::strict()), "chk_strict");
  var_strict.bind(strict);
  layout::add(strict_row, strict);
  chk_ladder = named(check(window_texts::ladder()), "chk_ladder");
  // The tooltip stays on the box itself, as the row has no note label for the ladder.
  chk_ladder->setToolTip(window_texts::ladder_note());
  var_ladder.bind(chk_ladder);
  layout::add(strict_row, chk_ladder, 12);
  strict_row->addStretch(1);
  connect(strict, &QCheckBox::toggled, this, &SimpleSlicerGUI::_on_toggle_encoding);
  // Sets the ladder box to match the start values of the strict and playlist boxes, both of which
  // are bound by now.
  _on_toggle_encoding();
  return basic;
}

QGroupBox* SimpleSlicerGUI::_build_ffmpeg() {
  auto* tools = group(QStringLiteral("ffmpeg"));
  auto* row = layout::add_row(body(tools), PAD, 4, 4);
  auto* path = named(entry(), "ent_ffmpeg");
  // The path can be typed as well as picked. It starts empty, which is what lets
  // _autodetect_ffmpeg fill it in.
  var_ffmpeg.bind(path);
  layout::add(row, label_for(fixed_label(QStringLiteral("ffmpeg"), 10), path));
  layout::add(row, path, 0, 0, 1);
  auto* choose = named(button(window_texts::pick_ffmpeg()), "btn_pick_ffmpeg");
  layout::add(row, choose, 6, 6);
  connect(choose, &QPushButton::clicked, this, &SimpleSlicerGUI::pick_ffmpeg);
  return tools;
}

void SimpleSlicerGUI::_build_buttons(QHBoxLayout* row) {
  btn_start = named(button(window_texts::start()), "btn_start");
  btn_stop = named(button(window_texts::stop()), "btn_stop");
  // There is nothing to stop until a batch runs.
  btn_stop->setEnabled(false);
  auto* open = named(button(window_texts::open_output_folder()), "btn_open_outdir");
  auto* clear = named(button(window_texts::clear_log()), "btn_clear_log");
  layout::add(row, btn_start);
  layout::add(row, btn_stop, 10, 10);
  layout::add(row, open, 10, 10);
  row->addStretch(1);
  layout::add(row, clear);
  connect(btn_start, &QPushButton::clicked, this, &SimpleSlicerGUI::start);
  connect(btn_stop, &QPushButton::clicked, this, &SimpleSlicerGUI::stop);
  // The same handler serves the small open button beside the output folder.
  connect(open, &QPushButton::clicked, this, &SimpleSlicerGUI::open_outdir);
  connect(clear, &QPushButton::clicked, this, &SimpleSlicerGUI::clear_log);
}

QGroupBox* SimpleSlicerGUI::_build_log() {
  auto* log_group = group(window_texts::log());
  // The view reads from the session's log, so session_ must be constructed first; the initialiser
  // list sees to that.
  txt = new LogView(session_.log());
  layout::add_block(body(log_group), txt, 6, 6, 6, 1);
  return log_group;
}

void SimpleSlicerGUI::_on_toggle_m3u8() {
  ent_playlist->setEnabled(var_make_m3u8.get());
  // The playlist is one of the ladder's two conditions, so its change has to be passed on.
  _on_toggle_encoding();
}

void SimpleSlicerGUI::_on_toggle_encoding() {
  // The ladder box is null until _build_settings has made it.
  if (!chk_ladder) return;
  const bool offered = var_strict.get() && var_make_m3u8.get();
  // Cleared as well as disabled, because _validate looks at var_ladder alone. With strict and
  // playlist on, unticking the playlist clears the ladder; ticking it again makes the ladder
  // available but leaves it unticked.
  if (!offered) var_ladder.set(false);
  chk_ladder->setEnabled(offered);
}

// Only editing is blocked: the prefix text stays in the entry, comes back into use when random
// names are switched off, and is still read by _validate.
void SimpleSlicerGUI::_on_toggle_random() { ent_prefix->setEnabled(!var_random.get()); }

// Writes straight to the view, so it can be used only once _build_log has made txt.
void SimpleSlicerGUI::_log(const QString& text) { txt->add_line(text); }

// Each tick starts the timer for the next one as its last step, so ticks never overlap however
// long one takes. The timer is tied to this window, so Qt drops it if the window is destroyed
// first.
void SimpleSlicerGUI::_poll_log() {
  txt->drain(TICK_BUDGET);
  progress_row->show_view(session_.progress());
  // With lines left over, the next tick comes at once; one millisecond
  // rather than none, so that timers which fell due meanwhile run first.
  QTimer::singleShot(txt->has_backlog() ? 1 : POLL_MS, this, &SimpleSlicerGUI::_poll_log);
}

void SimpleSlicerGUI::clear_log() { txt->clear(); }
