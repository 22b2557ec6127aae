/*
 * Checks the queue that carries log lines from producers to a reader: order and bytes are kept,
 * and take hands over all that is waiting as one batch. A producer can be held in wait_for_room
 * until a take, its cancel flag or abandon lets it go.
 */
#include "batch/log_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/queued_lines.hpp"

using namespace quillmar;

TEST(LogQueue, KeepsOrderAndExactBytes) {
  LogQueue queue;
  queue.put("one");
  // The length 8 keeps the bytes after the NUL; without it the string would end at "nul".
  queue.put_all(std::vector<std::string>{"", std::string("nul\0byte", 8), "end\n"});
  EXPECT_EQ(take_all(queue), (std::vector<std::string>{"one", "", std::string("nul\0byte", 8), "end\n"}));
  EXPECT_TRUE(take_all(queue).empty());
}

TEST(LogQueue, TakenLinesCanBeReadOverSeveralTurns) {
  LogQueue queue;
  queue.put_all(std::vector<std::string>{"a", "", "c"});
  LogQueue::Taken taken = queue.take();
  EXPECT_EQ(taken.next(), "a");
  EXPECT_EQ(taken.count, 2u);
  // Lines put after take belong to the next batch, not to the one being read.
  queue.put("later");
  std::vector<std::string> rest;
  taken.for_each([&](std::string_view line) { rest.emplace_back(line); });
  EXPECT_EQ(rest, (std::vector<std::string>{"", "c"}));
  EXPECT_EQ(taken.count, 0u);
  EXPECT_FALSE(taken.next());
  EXPECT_EQ(take_all(queue), std::vector<std::string>{"later"});
}

TEST(LogQueue, ProducerWaitsForRoomUntilTakenCancelledOrAbandoned) {
  LogQueue queue;
  std::atomic<bool> cancel{false};
  queue.put(std::string(100, 'x'));

  std::atomic<bool> through{false};
  std::thread producer([&] {
    queue.wait_for_room(10, cancel);
    through = true;
  });
  // A thread that starts late also leaves through false, so a slow machine cannot fail this check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(through);
  queue.take();
  producer.join();
  EXPECT_TRUE(through);

  queue.put(std::string(100, 'x'));
  std::thread cancelled([&] { queue.wait_for_room(10, cancel); });
  // The queue is not told of this, so the wait has to notice the flag by itself or join would
  // hang.
  cancel = true;
  cancelled.join();

  cancel = false;
  // The 100 bytes are still queued, so only abandon can end this wait, even if it runs before the
  // thread begins to wait.
  std::thread abandoned([&] { queue.wait_for_room(10, cancel); });
  queue.abandon();
  abandoned.join();
}
