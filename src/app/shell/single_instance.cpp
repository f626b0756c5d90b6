// One Korvo per user (see single_instance.h). Relies on POSIX sockets; the listening socket is
// non-blocking, and a connected sender is read until it closes, with a 1 s limit per read so a stuck
// sender cannot stall the run loop for long. Main thread.
#include "app/shell/single_instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/shell/application_startup.h"
#include "platform/system_string.h"

namespace {

// -1 while not listening; it is set only once every step of ListenForHandOver has succeeded.
int listeningSocket = -1;

bool MakeAddress(sockaddr_un* address) {
    const std::string path = HandOverSocketPath();
    // The terminator needs a byte too, hence >=: with a 108-byte sun_path, as on Linux, the
    // longest path that fits is 107 bytes.
    if (path.size() >= sizeof(address->sun_path)) return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop resumes at sent. Without MSG_NOSIGNAL,
        // a receiver that has closed would raise SIGPIPE and end this process.
        const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Reads one sender's lines until it closes the connection.
std::vector<std::u16string> ReadPaths(int connection) {
    timeval limit{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        // 0 is the sender's close, a negative count an error or the expired limit; what arrived
        // before is still split into paths.
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    std::vector<std::u16string> paths;
    size_t start = 0;
    // "/a\n/b\n" gives end 2, start 3, end 5, start 6, which ends the loop with two paths. Empty
    // lines are skipped, and a last line without a newline counts.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        if (end > start) paths.push_back(Utf8ToWide(bytes.substr(start, end - start)));
        start = end + 1;
    }
    return paths;
}

}  // namespace

std::string HandOverSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr && runtime[0] != 0 ? runtime : "";
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::temp_directory_path(error).string();
        if (error) folder = "/tmp";
    }
    return folder + "/korvo.sock";
}

// An empty list sends no bytes but still returns true once connected.
bool HandOverToRunningKorvo(const std::vector<std::u16string>& paths) {
    sockaddr_un address;
    if (!MakeAddress(&address)) return false;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return false;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(connection);
        return false;
    }
    std::string lines;
    for (const std::u16string& path : paths) lines += WideToUtf8(path.c_str()) + "\n";
    const bool sent = WriteAll(connection, lines);
    close(connection);
    return sent;
}

bool ListenForHandOver() {
    sockaddr_un address;
    // A repeated call reports true and leaves the live socket alone instead of unlinking it.
    if (listeningSocket >= 0 || !MakeAddress(&address)) return listeningSocket >= 0;
    // Nobody answered on the socket (HandOverToRunningKorvo failed first), so a file there is stale.
    unlink(address.sun_path);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) return false;
    // bind creates the file with 0777 less the mask, so 0600 from its first moment. The mask is
    // process-wide and is put back straight after.
    const mode_t previousMask = umask(0177);
    const bool bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(previousMask);
    if (!bound || chmod(address.sun_path, 0600) != 0 || listen(listener, 8) != 0) {
        close(listener);
        return false;
    }
    listeningSocket = listener;
    return true;
}

void TakeHandedOverFiles() {
    if (listeningSocket < 0) return;
    for (;;) {
        const int connection = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
        // The listener is non-blocking, so an empty queue fails here and ends the loop.
        if (connection < 0) return;
        // Where an accepted socket inherits non-blocking mode, recv would return before the data
        // came; blocking mode lets ReadPaths' time limit apply.
        const int flags = fcntl(connection, F_GETFL);
        if (flags >= 0) fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);
        const std::vector<std::u16string> paths = ReadPaths(connection);
        close(connection);
        OpenFilesRequest(paths);
    }
}

void StopListeningForHandOver() {
    // A process that never listened returns here, so it cannot remove the socket of the running
    // one.
    if (listeningSocket < 0) return;
    close(listeningSocket);
    listeningSocket = -1;
    unlink(HandOverSocketPath().c_str());
}
