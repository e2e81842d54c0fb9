// SPDX-License-Identifier: GPL-3.0-or-later
#include "RaiseWindow.h"

#if defined(__linux__) || defined(__FreeBSD__)
#include <X11/Xlib.h>

#include <cstdint>

void raiseNativeWindow(void* nativeHandle)
{
    if (nativeHandle == nullptr)
        return;
    // A connection of its own: window ids are the server's, and the framework's connection stays
    // the framework's.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XRaiseWindow(display, static_cast<::Window>(reinterpret_cast<std::uintptr_t>(nativeHandle)));
    XFlush(display);
    XCloseDisplay(display);
}
#else
void raiseNativeWindow(void*) {}
#endif
