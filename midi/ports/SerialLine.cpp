// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialLine.h"

#ifdef __linux__
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

constexpr unsigned kMidiBaud = 31250;

} // namespace

bool isSerialPort(int fd)
{
#ifdef __linux__
    // Serial drivers answer TIOCGSERIAL; pseudo-terminals and virtual consoles do not.
    serial_struct info{};
    return ::ioctl(fd, TIOCGSERIAL, &info) == 0;
#else
    (void)fd;
    return false;
#endif
}

bool setMidiBaudRate(int fd)
{
#ifdef __linux__
    // BOTHER: the speed is the number in c_ospeed and c_ispeed, not one of the B* codes.
    termios2 line{};
    if (::ioctl(fd, TCGETS2, &line) != 0)
        return false;
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = kMidiBaud;
    line.c_ispeed = kMidiBaud;
    if (::ioctl(fd, TCSETS2, &line) != 0)
        return false;
    termios2 now{};
    return ::ioctl(fd, TCGETS2, &now) == 0 && now.c_ospeed == kMidiBaud && now.c_ispeed == kMidiBaud;
#else
    (void)fd;
    (void)kMidiBaud;
    return false;
#endif
}

unsigned lineBaudRate(int fd)
{
#ifdef __linux__
    termios2 line{};
    return ::ioctl(fd, TCGETS2, &line) == 0 ? line.c_ospeed : 0;
#else
    (void)fd;
    return 0;
#endif
}
