#include "ExportPacking.h"

#include "ArchiveTarget.h"
#include "ZipLibrary.h"

#include <stdexcept>

void packExport(TempDirectory& directory, const std::vector<boost::filesystem::path>& files,
                const std::vector<boost::filesystem::path>& deletionOrder, const std::string& zipPath,
                const std::function<void(std::size_t, const std::string&)>& entryStarted)
{
    ArchiveTarget target(zipPath);
    ZipLibrary library;
    for (const auto& file : files)
        library.files.push_back(file.string());
    library.entryStarted = entryStarted;
    if (!library.CreateLibrary(target.partialPath()))
        throw std::runtime_error("Could not write the ZIP file " + zipPath + " : " + library.lastError);
    directory.removeFiles(deletionOrder);
    directory.remove();
    target.commit();
}
