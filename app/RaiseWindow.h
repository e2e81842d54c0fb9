// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puts a top-level window above the others. The framework only asks a window manager to do it
// (_NET_ACTIVE_WINDOW), which does nothing where none runs (a bare X server, a kiosk session);
// this raises the window itself as well. Does nothing on platforms where the framework's toFront
// is enough.
void raiseNativeWindow(void* nativeHandle);
