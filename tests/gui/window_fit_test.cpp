// The window on the screen it opens on (a virtual screen per run, from
// tests/gui/screens: laptops of 1366 × 768 and 1280 × 720 with a task bar,
// at 100 % and 125 %, and large screens): its initial and minimum sizes leave
// room for a title bar and frame, every button, check box and entry keeps
// its own minimum size and can be seen whole (the settings scroll where the
// screen is too short), and where 980 × 760 fits the sizes are exactly
// those.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "gui/window_fixture.hpp"

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void fitsTheScreen() {
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    qInfo("screen %dx%d at %.0f %%", available.width(), available.height(),
          QGuiApplication::primaryScreen()->devicePixelRatio() * 100);
    Window w;
    const QSize room = available - QSize(16, 48);
    QVERIFY(w.window.width() <= room.width() && w.window.height() <= room.height());
    QVERIFY(w.window.minimumWidth() <= room.width() && w.window.minimumHeight() <= room.height());
    if (room.width() >= 980 && room.height() >= 760) {
      QCOMPARE(w.window.size(), QSize(980, 760));
      QCOMPARE(w.window.minimumSize(), QSize(940, 700));
    }
    auto* area = w.window.findChild<QScrollArea*>(QStringLiteral("settings_area"));
    QVERIFY(area);
    for (const QSize size : {w.window.size(), w.window.minimumSize()}) {
      w.window.resize(size);
      w.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.window));
      // The layouts settle on posted events once the window is resized.
      QTest::qWait(50);
      QCOMPARE(w.window.size(), size);
      const QRect inside = w.window.rect();
      // Every control keeps its own minimum size and can be seen whole: the
      // buttons below the settings at once, the settings where they scroll to.
      QList<QWidget*> controls;
      for (QWidget* control : w.window.findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)) controls << control;
      QVERIFY(controls.size() >= 17);
      for (QWidget* control : controls) {
        if (!control->isVisibleTo(&w.window)) continue;
        const QString name = control->objectName();
        if (area->widget()->isAncestorOf(control)) {
          // The whole control, not only an entry's cursor, scrolled into view.
          const QPoint in_content = control->mapTo(area->widget(), QPoint(0, 0));
          const QSize half = control->size() / 2;
          area->ensureVisible(in_content.x() + half.width(), in_content.y() + half.height(), half.width(),
                              half.height());
          const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
          QVERIFY2(area->viewport()->rect().contains(shown), qUtf8Printable(name));
        }
        const QRect at(control->mapTo(&w.window, QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(at), qUtf8Printable(name));
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), qUtf8Printable(name));
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qUtf8Printable(name));
      }
      // The log keeps four lines, whatever the screen.
      const auto* log = w.window.findChild<QPlainTextEdit*>(QStringLiteral("txt"));
      QVERIFY(log && log->height() >= log->minimumSizeHint().height());
    }
  }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
