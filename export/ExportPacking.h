#pragma once

#include "TempDirectory.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The end of both exports: packs the files (in order) into the archive at zipPath, deletes them
// in deletionOrder and then the directory, and only then puts the archive in place. Throws with
// a clear message at the first failure; the target is then left as it was.
void packExport(TempDirectory& directory, const std::vector<boost::filesystem::path>& files,
                const std::vector<boost::filesystem::path>& deletionOrder, const std::string& zipPath,
                const std::function<void(std::size_t, const std::string&)>& entryStarted);
