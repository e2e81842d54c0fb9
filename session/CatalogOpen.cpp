// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogOpen.h"

#include "DiskSession.h"

#include <new>
#include <stdexcept>

// Reads a file into a catalog and rethrows memory and runtime errors as one message that opens
// with the common load failure text.
std::unique_ptr<DiskCatalog> openCatalog(const std::string& path, DiskCatalog::Systems systems)
{
    try {
        return std::make_unique<DiskCatalog>(path, systems);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(std::string(kLoadFailedMessage) + "\nThere is not enough memory to load the file.");
    } catch (const std::runtime_error& e) {
        const std::string reason = e.what();
        // An empty reason adds no newline, so the message has no blank last line.
        throw std::runtime_error(std::string(kLoadFailedMessage) + (reason.empty() ? "" : "\n" + reason));
    }
}
