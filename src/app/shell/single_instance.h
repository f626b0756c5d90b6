// One Korvo per user: a second korvo hands the files named on its command line to the running one
// over the Unix socket "korvo.sock" in $XDG_RUNTIME_DIR (else the temporary folder), one absolute path
// a line, and exits; the running one takes them as one open-files request. Only the same user can
// connect (the socket is 0600). Main thread.
#pragma once

#include <string>
#include <vector>

// The socket's path.
std::string HandOverSocketPath();

// Sends the paths to a running Korvo. True when one answered and took them (the caller then exits);
// false when none runs.
bool HandOverToRunningKorvo(const std::vector<std::u16string>& paths);

// Listens on the socket (a stale socket of an ended run is replaced). False when it cannot.
bool ListenForHandOver();
// Takes the paths of any Korvo that connected since the last call, as one open-files request each.
// Never waits for a connection. Called by the view's tick.
void TakeHandedOverFiles();
// Stops listening and removes the socket.
void StopListeningForHandOver();
