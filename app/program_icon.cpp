/*
 * Supplies the program icon through an engine that can list its sizes without loading an image.
 * Painting and pixmap requests go through icon(), which registers one PNG per entry of SIZES on
 * first use and keeps the result.
 */
#include "app/program_icon.hpp"

#include <QIconEngine>
#include <QPainter>
#include <array>
#include <optional>

namespace {

constexpr std::array SIZES = {16, 22, 24, 32, 48, 64, 128, 256};

// Says which sizes there are without reading them; anything else is asked
// of the whole icon, made on first use.
class ProgramIconEngine final : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    // Other modes and states list no sizes of their own, yet pixmap() still answers for them
    // through icon().
    if (mode != QIcon::Normal || state != QIcon::Off) return {};
    QList<QSize> sizes;
    for (const int size : SIZES) sizes.append(QSize(size, size));
    return sizes;
  }
  // The clone starts without the built icon and makes its own when asked.
  QIconEngine* clone() const override { return new ProgramIconEngine; }
  QString key() const override { return QStringLiteral("quillmar-program-icon"); }

 private:
  const QIcon& icon() {
    if (!icon_) {
      icon_.emplace();
      // Both %1 take the same number, so 16 reads from the 16x16 folder.
      for (const int size : SIZES)
        icon_->addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/quillmar.png").arg(size), QSize(size, size));
    }
    return *icon_;
  }

  std::optional<QIcon> icon_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon program_icon() { return QIcon(new ProgramIconEngine); }
