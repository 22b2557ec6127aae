#include <QDBusConnection>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include "app/taskbar.hpp"

// The launcher entry as a dock reads it: a listener of its own on the
// session bus receives every Update the system task bar sends. Run once in
// a session of its own and once with no bus to reach (QUILLMAR_EXPECT_BUS).
class LauncherEntryTest : public QObject {
  Q_OBJECT

 public slots:
  void update(const QString& app, const QVariantMap& properties) { updates.append({app, properties}); }

 private slots:
  void followsTheBatchAndAsksForAttention() {
    using State = Taskbar::State;
    const bool expect_bus = qEnvironmentVariableIntValue("QUILLMAR_EXPECT_BUS") == 1;
    QCOMPARE(QDBusConnection::sessionBus().isConnected(), expect_bus);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto taskbar = system_taskbar();
    if (!expect_bus) {
      // Nothing to show it on: every call returns and nothing breaks.
      taskbar->show(window, State::normal, 500);
      taskbar->ask_attention(window);
      taskbar->show(window, State::none, 0);
      return;
    }

    QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    QVERIFY(listener.isConnected());
    QVERIFY(listener.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                             QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap))));
    const auto next = [&](qsizetype count) {
      if (!QTest::qWaitFor([&] { return updates.size() >= count; }, 5000)) return QVariantMap();
      return updates[count - 1].properties;
    };
    const QString progress = QStringLiteral("progress"), visible = QStringLiteral("progress-visible"),
                  urgent = QStringLiteral("urgent");

    taskbar->show(window, State::normal, 250);
    QVariantMap seen = next(1);
    QCOMPARE(updates[0].app, QStringLiteral("application://quillmar.desktop"));
    QCOMPARE(seen.value(visible), QVariant(true));
    QCOMPARE(seen.value(progress).toDouble(), 0.25);
    taskbar->show(window, State::error, 750);
    seen = next(2);
    QCOMPARE(seen.value(progress).toDouble(), 0.75);
    taskbar->show(window, State::none, 0);
    QCOMPARE(next(3).value(visible), QVariant(false));

    // Marked until the user comes back to the window from another.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    taskbar->ask_attention(window);
    QCOMPARE(next(4).value(urgent), QVariant(true));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(next(5).value(urgent), QVariant(false));
    QCOMPARE(updates.size(), 5);
  }

 private:
  struct Update {
    QString app;
    QVariantMap properties;
  };
  QList<Update> updates;
};

QTEST_MAIN(LauncherEntryTest)
#include "launcher_entry_test.moc"
