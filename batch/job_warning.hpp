#pragma once

#include <string>

namespace quillmar {

// A line the log warned a job with ("警告：…" or "提示：…"), and its kind in a
// few words for the batch's closing line.
struct JobWarning {
  std::string kind;
  std::string line;
};

}  // namespace quillmar
