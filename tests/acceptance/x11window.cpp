// Finds or closes the top-level windows of one process on an X display, as a
// window manager would: "close" sends each window the WM_DELETE_WINDOW client
// message, which lets the program shut down through its own close handling,
// where destroying the window would cut the program off from the display.
//
//   korimo-x11-window find PID    prints the ids of the viewable top-level windows of PID
//   korimo-x11-window close PID   asks each of them to close
//
// The display is taken from DISPLAY. Exit status: 0 when at least one window
// was found (and asked to close), 1 when none was, 2 on a usage or display error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool windowPid(Display* display, Window window, Atom pidAtom, unsigned long* pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                          &remaining, &data);
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 1 && data;
    if (found)
        *pid = *reinterpret_cast<unsigned long*>(data); // format 32 is handed out as longs
    if (data)
        XFree(data);
    return found;
}

bool takesDeleteWindow(Display* display, Window window, Atom deleteAtom)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == deleteAtom;
    XFree(protocols);
    return found;
}

std::vector<Window> topLevelWindows(Display* display, unsigned long pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        unsigned long owner = 0;
        if (windowPid(display, children[i], pidAtom, &owner) && owner == pid)
            windows.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return windows;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || (std::strcmp(argv[1], "find") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: %s find|close PID\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long pid = std::strtoul(argv[2], &end, 10);
    if (!end || *end != '\0' || pid == 0) {
        std::fprintf(stderr, "%s: not a process id: %s\n", argv[0], argv[2]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }

    const bool close = std::strcmp(argv[1], "close") == 0;
    const Atom protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int handled = 0;
    for (const Window window : topLevelWindows(display, pid)) {
        if (close) {
            if (!takesDeleteWindow(display, window, deleteAtom))
                continue;
            XEvent event;
            std::memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocolsAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(deleteAtom);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
        }
        std::printf("0x%lx\n", window);
        ++handled;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return handled > 0 ? 0 : 1;
}
