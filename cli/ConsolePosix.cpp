// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

// Arguments and output are bytes already, and UTF-8 by the user's locale.
ConsoleSession::ConsoleSession(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {}

ConsoleSession::~ConsoleSession() = default;
