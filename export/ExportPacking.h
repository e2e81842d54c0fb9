// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportArchive.h"
#include "TempDirectory.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The end of both exports: packs the files (in order) into the archive at zipPath through the
// safe-output service and puts it in place; only then deletes the files in deletionOrder and the
// directory, whose failures come back as warnings. Throws "Could not write the ZIP file PATH:
// REASON" at the first failure before that; the target is then left as it was.
ExportResult packExport(TempDirectory& directory, const std::vector<boost::filesystem::path>& files,
                        const std::vector<boost::filesystem::path>& deletionOrder, const std::string& zipPath,
                        const std::function<void(std::size_t, const std::string&)>& entryStarted);
