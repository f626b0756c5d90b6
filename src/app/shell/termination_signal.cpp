// SIGTERM's orderly end (see termination_signal.h): a self-pipe read by a Tcl file handler. The
// handler closes the shown top-level windows of the Tk root through their WM_DELETE_WINDOW protocol
// (Tk's own dialogs and ours all cancel on it) and requests the application's quit. Main thread; the
// signal handler only marks the request and writes one byte (async-signal-safe).
#include "app/shell/termination_signal.h"

#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <csignal>

#include "app/shell/main_window_controller.h"
#include "platform/termination_request.h"
#include "scripting/host/tk_dialogs.h"
#include "scripting/host/tk_interpreter.h"

namespace {

int pipeEnds[2] = {-1, -1};

void OnTerminationSignal(int) {
    MarkTerminationRequested();
    if (pipeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    }
}

// Each shown top-level window of the root is closed as by its close button; one without a close
// protocol is destroyed.
constexpr const char* kCloseShownWindows = R"tcl(
foreach w [winfo children .] {
    if {[winfo toplevel $w] ne $w || [winfo class $w] eq "Menu" || ![winfo ismapped $w]} continue
    set close [wm protocol $w WM_DELETE_WINDOW]
    if {$close eq ""} {
        catch {destroy $w}
    } else {
        catch {uplevel #0 $close}
    }
}
)tcl";

void ReadTerminationPipe(ClientData, int) {
    char bytes[16];
    while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    TkEvaluate({"catch", kCloseShownWindows}, nullptr);
    RequestApplicationQuit();
}

}  // namespace

bool InstallTerminationSignal() {
    if (pipeEnds[0] >= 0) return true;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    if (TkInterpreter != nullptr) Tcl_CreateFileHandler(pipeEnds[0], TCL_READABLE, ReadTerminationPipe, nullptr);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

void RemoveTerminationSignal() {
    if (pipeEnds[0] < 0) return;
    // The shut-down under way is the orderly end: a further SIGTERM only marks the request again.
    const int reader = pipeEnds[0];
    const int writer = pipeEnds[1];
    pipeEnds[1] = -1;
    pipeEnds[0] = -1;
    if (TkInterpreter != nullptr) Tcl_DeleteFileHandler(reader);
    close(reader);
    close(writer);
}
