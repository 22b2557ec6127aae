#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar {

// Unbounded first-in-first-out queue of log lines: any number of producers,
// one consumer that takes everything at once. Lines are packed into one
// buffer (a length, then the bytes), so a flood of short lines costs little
// more memory than its text.
class LogQueue {
 public:
  void put(std::string_view line) {
    std::lock_guard lock(mutex_);
    append(line);
  }

  template <typename Range>
  void put_all(const Range& lines) {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines) append(line);
  }

  // Everything that was queued, taken under one lock; its lines are read
  // outside the lock, oldest first, and may be read over several turns.
  struct Taken {
    std::string packed;
    std::size_t count = 0;  // lines not read yet
    std::size_t read = 0;   // bytes of `packed` read so far

    std::optional<std::string_view> next() {
      if (read == packed.size()) return std::nullopt;
      std::uint32_t length = 0;
      std::memcpy(&length, packed.data() + read, sizeof length);
      const std::string_view line(packed.data() + read + sizeof length, length);
      read += sizeof length + length;
      --count;
      return line;
    }

    template <typename Each>
    void for_each(Each&& each) {
      while (const auto line = next()) each(*line);
    }
  };

  Taken take() {
    Taken taken;
    {
      std::lock_guard lock(mutex_);
      taken.packed.swap(packed_);
      taken.count = std::exchange(count_, 0);
    }
    room_.notify_all();
    return taken;
  }

  // Flow control for a producer that can outrun the consumer: waits while
  // more than `limit` bytes are pending, unless `cancel` is set or the
  // consumer has gone. Nothing is ever dropped.
  void wait_for_room(std::size_t limit, const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    while (packed_.size() > limit && !abandoned_ && !cancel) room_.wait_for(lock, std::chrono::milliseconds(20));
  }

  // The consumer will take nothing more; producers stop waiting for it.
  void abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    room_.notify_all();
  }

 private:
  void append(std::string_view line) {
    const auto length = static_cast<std::uint32_t>(line.size());
    packed_.append(reinterpret_cast<const char*>(&length), sizeof length);
    packed_.append(line);
    ++count_;
  }

  std::mutex mutex_;
  std::condition_variable room_;
  std::string packed_;
  std::size_t count_ = 0;
  bool abandoned_ = false;
};

}  // namespace quillmar
