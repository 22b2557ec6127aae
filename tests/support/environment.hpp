#pragma once

#include <cstdlib>

// Sets an environment variable that child processes inherit.
inline void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}
