// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportLog.h"

#include <boost/log/core.hpp>
#include <boost/log/trivial.hpp>

// Sends export messages to Boost.Log and switches its one shared logging core on or off.
void logExportDiagnostic(const std::string& message)
{
    BOOST_LOG_TRIVIAL(debug) << message;
}

void setDiagnosticLogEnabled(bool enabled)
{
    boost::log::core::get()->set_logging_enabled(enabled);
}
