// The XDND source of a road (see road_file_drop.h): a connection of its own so that the selection
// requests of the target come to it, an unmapped source window, and the messages of the protocol's
// version 5 (the newest both sides speak) sent and answered in order.
#include "roads/road_file_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

namespace {

// This caps what the source announces: a target advertising a higher version is spoken to as 5,
// while a lower one pulls the version down to its own.
constexpr long kNewestVersion = 5;

// Lets a unique_ptr own the connection, so each return path of RoadDropFiles closes it.
struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The file's URI as a file manager writes it: "file://" and the absolute path, with every byte other
// than the unreserved ones and '/' written as %XX.
std::string FileUri(const fs::path& file) {
    const std::string path = fs::absolute(file).lexically_normal().string();
    std::string uri = "file://";
    // Reading the bytes as unsigned keeps those from 0x80 up positive, so a UTF-8 é gives %C3%A9
    // and not a sign-extended number.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // Holds the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// The XDND version the window accepts drops with, 0 when it is no drop target.
long AwareVersion(Display* display, Window window, Atom aware) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(display, window, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        // Xlib hands back format 32 items as an array of longs, even where a long has 64 bits, so
        // the value is read as unsigned long and not as a 32-bit integer.
        if (format == 32 && count == 1) version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return version;
}

// Plays one drag against one target over a borrowed connection. The source window owns the
// selection and is the address the target replies to, so it has to live until the drop is
// finished, and the connection has to outlive this object.
class DropSource {
public:
    DropSource(Display* display, Window target) : display(display), target(target) {
        // An InputOnly window must have depth and border width 0; it is never mapped, as it only
        // serves as an identity for the protocol.
        source = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                               CopyFromParent, 0, nullptr);
    }
    ~DropSource() { XDestroyWindow(display, source); }
    DropSource(const DropSource&) = delete;
    DropSource& operator=(const DropSource&) = delete;

    bool Drop(const std::string& uriList, int rootX, int rootY, std::string* why, double seconds) {
        const long version = std::min(AwareVersion(display, target, Intern("XdndAware")), kNewestVersion);
        if (version < 3) {
            *why = "the window does not take drops (no XdndAware of version 3 or above)";
            return false;
        }
        // Kept in the member because the target asks for the list later, while NextMessage is
        // waiting.
        data = uriList;
        // Ownership is taken before the target hears of the drag, so a request sent on entering
        // already finds its owner.
        XSetSelectionOwner(display, Intern("XdndSelection"), source, CurrentTime);
        // The version sits in the top byte of the second value (5 gives 0x05000000). Its lowest
        // bit stays 0, which says that the types offered all fit in the three values after it.
        Send("XdndEnter", {static_cast<long>(source), version << 24, static_cast<long>(Intern("text/uri-list")), 0, 0});
        // The root position is packed with x in the high 16 bits and y in the low: (300, 200)
        // gives 0x012C00C8. The mask stops a negative y from overwriting x.
        Send("XdndPosition", {static_cast<long>(source), 0, (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF),
                              CurrentTime, static_cast<long>(Intern("XdndActionCopy"))});
        XFlush(display);
        // One deadline covers both waits, so time spent on the status answer is taken from the
        // time left for finishing.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
        XEvent event{};
        if (!NextMessage("XdndStatus", deadline, &event)) {
            *why = "the window did not answer the drag's position";
            return false;
        }
        // Bit 0 of the status is the target's acceptance. On a refusal the leave message ends the
        // drag, so the target is not left waiting for a drop.
        if ((event.xclient.data.l[1] & 1) == 0) {
            Send("XdndLeave", {static_cast<long>(source), 0, 0, 0, 0});
            XFlush(display);
            *why = "the window refused the dragged files";
            return false;
        }
        Send("XdndDrop", {static_cast<long>(source), 0, CurrentTime, 0, 0});
        XFlush(display);
        if (!NextMessage("XdndFinished", deadline, &event)) {
            *why = "the window never finished taking the dropped files";
            return false;
        }
        return true;
    }

private:
    Atom Intern(const char* name) { return XInternAtom(display, name, False); }

    // At most five values fit, the number of longs in a format 32 client message; values not given
    // stay zero.
    void Send(const char* type, std::initializer_list<long> values) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = Intern(type);
        event.xclient.format = 32;
        int i = 0;
        for (const long value : values) event.xclient.data.l[i++] = value;
        XSendEvent(display, target, False, NoEventMask, &event);
    }

    // Hands the file list to whoever asks for the drag's selection.
    void AnswerSelectionRequest(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A property of None tells the requestor that the conversion was refused, which is the
        // answer for every target type but text/uri-list.
        reply.xselection.property = None;
        if (request.target == Intern("text/uri-list") && request.property != None) {
            // The data is stored on the requestor's window before the notification goes out, since
            // the requestor may read it as soon as it is notified.
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    // Waits for the client message of the type, answering selection requests meanwhile.
    bool NextMessage(const char* type, std::chrono::steady_clock::time_point deadline, XEvent* event) {
        const Atom wanted = Intern(type);
        for (;;) {
            // The queue is emptied before polling because Xlib may already have read events off
            // the socket, which poll would then not report. Other events met on the way are
            // dropped, and *event holds the wanted message only when the result is true.
            while (XPending(display) > 0) {
                XNextEvent(display, event);
                if (event->type == SelectionRequest) AnswerSelectionRequest(event->xselectionrequest);
                if (event->type == ClientMessage && event->xclient.message_type == wanted) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            // Each sleep lasts at most 100 ms, after which the queue and the deadline are looked
            // at again.
            poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        }
    }

    Display* display;
    Window target;
    Window source = 0;
    std::string data;
};

}  // namespace

bool RoadDropFiles(RoadWindow target, const std::vector<fs::path>& files, int x, int y, std::string* why,
                   double seconds) {
    std::string ignored;
    // From here on the failure paths can write a reason without checking for null.
    if (why == nullptr) why = &ignored;
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        *why = "the display cannot be opened";
        return false;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XdndPosition carries root coordinates, while callers give them relative to the window.
    if (XTranslateCoordinates(display.get(), target, DefaultRootWindow(display.get()), x, y, &rootX, &rootY,
                              &child) == 0) {
        *why = "the window is gone";
        return false;
    }
    std::string uriList;
    // Every entry ends in CRLF, the last one too, as the text/uri-list format has it.
    for (const fs::path& file : files) uriList += FileUri(file) + "\r\n";
    // Declared after the connection, so it is destroyed first and its window goes while the
    // connection is still open.
    DropSource source(display.get(), target);
    return source.Drop(uriList, rootX, rootY, why, seconds);
}
