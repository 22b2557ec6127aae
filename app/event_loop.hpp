#pragma once

// Runs the program's event loop until its window closes, then ends every
// child tree a batch started: closing does not wait for the batch, but
// nothing it started writes on after the program. Returns the loop's status.
int run_event_loop();
