// Prints the texts Qt gives its own buttons once the program's translations
// are installed, one per line: a message box's OK, then a dialog's Open and
// Cancel. Copied beside the program in the unpacked Windows zip, it reads
// the translations the zip carries, as quillmar.exe does.
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "app/qt_translations.hpp"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  install_qt_translations();
  QMessageBox box(QMessageBox::Information, QStringLiteral("完成"), QString(), QMessageBox::Ok);
  QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  for (const QAbstractButton* button : {static_cast<QAbstractButton*>(box.button(QMessageBox::Ok)),
                                        static_cast<QAbstractButton*>(buttons.button(QDialogButtonBox::Open)),
                                        static_cast<QAbstractButton*>(buttons.button(QDialogButtonBox::Cancel))})
    std::printf("%s\n", button->text().remove(QLatin1Char('&')).toUtf8().constData());
  return 0;
}
