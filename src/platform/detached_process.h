// Starting another program without waiting for it: posix_spawn with an argument vector (no shell, so
// no character of an argument is interpreted), the program looked up on PATH when it has no "/".
// A small reaper task waits for the child so that it never lingers as a zombie.
// Relies on platform/task.h for the reaper. Any thread.
#pragma once

#include <string>
#include <vector>

// Starts arguments[0] with the arguments (arguments[0] included, as the program's name) and the
// process's environment. Returns true when the program was started; false for an empty vector or a
// failed start (no such program, not executable).
bool SpawnDetached(const std::vector<std::string>& arguments);
