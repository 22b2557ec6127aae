#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While alive, this thread (and threads it starts) obeys file permissions
// even as root: the capabilities that bypass them leave the effective set,
// and come back afterwards. Lets permission tests run in CI, which is root.
class NoPermissionBypass {
 public:
  NoPermissionBypass() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~NoPermissionBypass() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  NoPermissionBypass(const NoPermissionBypass&) = delete;
  NoPermissionBypass& operator=(const NoPermissionBypass&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};
