// The window on the screen it opens on (a virtual screen per run, from
// tests/gui/screens): its initial and minimum sizes leave room for a title
// bar and frame, every button lies whole inside it, and where 980 × 760
// fits the sizes are exactly those.
#include <QPushButton>
#include <QScreen>
#include <QtTest>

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
    for (const QSize size : {w.window.size(), w.window.minimumSize()}) {
      w.window.resize(size);
      w.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w.window));
      QCOMPARE(w.window.size(), size);
      const QRect inside = w.window.rect();
      for (const QPushButton* button : w.window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&w.window)) continue;
        const QRect at(button->mapTo(&w.window, QPoint(0, 0)), button->size());
        QVERIFY2(inside.contains(at), qUtf8Printable(button->text()));
        QVERIFY2(button->height() >= button->minimumSizeHint().height(), qUtf8Printable(button->text()));
      }
    }
  }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
