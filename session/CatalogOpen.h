// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskCatalog.h"

#include <memory>
#include <string>

// What Open accepts, read for its names and structure only (DiskCatalog): for the commands that
// look and change nothing (info, find, plan). A failure says kLoadFailedMessage, a newline and
// the specific reason, as DiskSession::open does.
std::unique_ptr<DiskCatalog> openCatalog(const std::string& path, DiskCatalog::Systems systems = DiskCatalog::Systems::kept);
