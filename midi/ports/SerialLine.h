// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line speed of serial MIDI adapters. A serial port comes up at whatever speed it was left
// at (9600 baud, typically), while MIDI runs at 31250 baud, which no standard speed of the
// terminal interface names. Kept apart from RawStreamPorts.cpp because Linux's termios2 header
// cannot share a file with <termios.h>.

// Whether the terminal at fd is a serial port (a UART, a USB serial adapter) rather than a
// pseudo-terminal or a console. Only Linux tells them apart here; elsewhere it is false, and
// the line is left at its speed.
bool isSerialPort(int fd);

// Sets both directions of the terminal's line to 31250 baud; false when the driver refuses.
bool setMidiBaudRate(int fd);

// The line's output speed in baud; 0 when it cannot be read (or off Linux).
unsigned lineBaudRate(int fd);
