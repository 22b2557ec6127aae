/*
 * Runs Qt's event loop, then ends the remaining child processes.
 */
#include "app/event_loop.hpp"

#include <QApplication>

#include "base/os/process.hpp"

int run_event_loop() {
  const int status = QApplication::exec();
  quillmar::end_all_children();
  return status;
}
