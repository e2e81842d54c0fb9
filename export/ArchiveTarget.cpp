/*
 * Reserves an unused name in the target's directory, leaves the writing to the caller, and renames
 * the result over the target on commit. The committed flag tells the destructor whether to delete
 * the partial file. A commit that throws leaves it unset, so the cleanup still happens.
 */
#include "ArchiveTarget.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

ArchiveTarget::ArchiveTarget(const std::string& targetPath) : target(targetPath)
{
    if (target.empty())
        throw std::runtime_error("No ZIP file was named.");
    const fs::path parent = fs::path(target).parent_path();
    // minizip replaces whatever file it is pointed at: never let that be one that exists.
    fs::path candidate;
    do
        candidate = parent / fs::unique_path(".tabrel-%%%%-%%%%-%%%%.partial");
    while (fs::exists(candidate));
    partial = candidate.string();
}

ArchiveTarget::~ArchiveTarget()
{
    if (!committed) {
        // Taking an error code keeps the destructor from throwing, for instance when the partial
        // file cannot be deleted.
        boost::system::error_code ignored;
        fs::remove(fs::path(partial), ignored);
    }
}

void ArchiveTarget::commit()
{
    boost::system::error_code error;
    fs::rename(fs::path(partial), fs::path(target), error);
    if (error)
        throw std::runtime_error("Could not write the ZIP file " + target + " : " + error.message());
    committed = true;
}
