// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The ZIP packer's diagnostic messages go to Boost.Log's trivial logger at severity debug; no sink
// is added, so Boost.Log's default console output receives them while logging is enabled.
void logExportDiagnostic(const std::string& message);

// A face that must keep the console clean (the command-line tool, whose succeeding commands print
// nothing else on stderr; the desktop app) turns the logging core off; every failure the messages
// describe also reaches the caller as the text of the std::runtime_error the export throws.
void setDiagnosticLogEnabled(bool enabled);
