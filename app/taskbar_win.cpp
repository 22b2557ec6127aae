#include <windows.h>
// after windows.h
#include <shobjidl.h>

#include <QWidget>

#include "app/taskbar.hpp"

namespace {

// ITaskbarList3, made on first use: by then the window has its button. A
// system without it (some Wine setups) gets nothing shown.
class WindowsTaskbar final : public Taskbar {
 public:
  ~WindowsTaskbar() override {
    if (list_) list_->Release();
  }

  void show(QWidget& window, State state, int permille) override {
    if (!tried_) {
      tried_ = true;
      void* made = nullptr;
      if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &made))) {
        list_ = static_cast<ITaskbarList3*>(made);
        if (FAILED(list_->HrInit())) {
          list_->Release();
          list_ = nullptr;
        }
      }
    }
    if (!list_) return;
    const HWND button = reinterpret_cast<HWND>(window.winId());
    switch (state) {
      case State::none:
        list_->SetProgressState(button, TBPF_NOPROGRESS);
        return;
      case State::busy:
        list_->SetProgressState(button, TBPF_INDETERMINATE);
        return;
      case State::normal:
      case State::error:
        list_->SetProgressState(button, state == State::error ? TBPF_ERROR : TBPF_NORMAL);
        list_->SetProgressValue(button, static_cast<ULONGLONG>(permille), 1000);
        return;
    }
  }

  // QApplication::alert flashes the button already.
  void ask_attention(QWidget&) override {}

 private:
  bool tried_ = false;
  ITaskbarList3* list_ = nullptr;
};

}  // namespace

std::unique_ptr<Taskbar> system_taskbar() { return std::make_unique<WindowsTaskbar>(); }
