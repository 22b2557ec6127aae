#pragma once

#include <functional>
#include <string>
#include <vector>

// What a command-line program needs of its console; console_posix.cpp and
// console_win.cpp.
namespace quillmar::console {

// The program's arguments after its own name, as path bytes: POSIX hands
// them over as bytes; Windows' narrow argv is in the ANSI code page, so they
// are read from the UTF-16 command line instead.
std::vector<std::string> arguments(int argc, char** argv);

// Whether standard error is a terminal (a console on Windows).
bool error_is_terminal();

// Writes bytes to standard output or standard error at once, in one piece
// where the system allows. Windows consoles are written in UTF-16, so
// Chinese text shows whatever the console's code page.
void write_out(std::string_view utf8);
void write_error(std::string_view utf8);

// Turns the requests to stop that a terminal, a service manager or a job
// runner sends (POSIX: SIGINT, SIGTERM, SIGHUP; Windows: Ctrl+C, Ctrl+Break,
// closing the console, logging off) into calls of `handler` on a thread of
// its own, with the exit status a shell reports for that end (130 for an
// interrupt, 143 for a termination, 129 for a hang-up). Called before any
// other thread starts; the handler runs on every request.
void on_stop_request(std::function<void(int exit_status)> handler);

}  // namespace quillmar::console
