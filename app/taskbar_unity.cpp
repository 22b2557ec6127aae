#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QVariantMap>
#include <QWidget>

#include "app/taskbar.hpp"

namespace {

// The launcher-entry signal that KDE Plasma's task manager and GNOME's
// docks read: progress and urgency for the entry of quillmar.desktop. Without
// a session bus, or with nobody listening, nothing is shown.
class UnityLauncherEntry final : public Taskbar, public QObject {
 public:
  void show(QWidget&, State state, int permille) override {
    QVariantMap properties;
    properties.insert(QStringLiteral("progress-visible"), state != State::none);
    properties.insert(QStringLiteral("progress"), state == State::none ? 0.0 : permille / 1000.0);
    if (urgent_) {
      properties.insert(QStringLiteral("urgent"), false);
      urgent_ = false;
    }
    send(properties);
  }

  void ask_attention(QWidget& window) override {
    if (!watching_) {
      window.installEventFilter(this);
      watching_ = true;
    }
    urgent_ = true;
    send({{QStringLiteral("urgent"), true}});
  }

 protected:
  // The mark goes once the user has come back to the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (urgent_ && event->type() == QEvent::WindowActivate) {
      urgent_ = false;
      send({{QStringLiteral("urgent"), false}});
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void send(const QVariantMap& properties) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/quillmar"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << QStringLiteral("application://quillmar.desktop") << properties;
    bus.send(update);
  }

  bool urgent_ = false;
  bool watching_ = false;
};

}  // namespace

std::unique_ptr<Taskbar> system_taskbar() { return std::make_unique<UnityLauncherEntry>(); }
