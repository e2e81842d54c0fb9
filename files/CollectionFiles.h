// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The files a collection command (find, add) reads from the paths it is given. A path that names
// a file is taken whatever its name: it is told apart by content when it is read, as Open does.
// A folder is searched recursively, each folder's entries in name order (byte order of their
// UTF-8 names), for the files a collection holds: Disk files (".dssdsk") and floppy system
// files (".DS1"), extensions in any letter case; a floppy's ".DMS" files are read with its
// system file, not on their own. Links to folders are not followed, so a loop of links cannot
// make the search endless.
struct CollectionFiles {
    std::vector<std::string> files;
    // One line per path or folder that could not be searched: "PATH: reason".
    std::vector<std::string> problems;
};

CollectionFiles collectionFiles(const std::vector<std::string>& paths);
