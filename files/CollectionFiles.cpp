// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionFiles.h"

#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The case folding touches only ASCII A to Z, so "SET.DS1" matches through ".ds1" whatever the
// locale.
bool isCollectionFile(const fs::path& path)
{
    std::string extension = pathUtf8(path.extension());
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".dssdsk" || extension == ".ds1";
}

std::string reason(const std::error_code& error)
{
    std::string text = error.message();
    if (!text.empty() && text.back() != '.')
        text.push_back('.');
    return text;
}

// Lists the whole folder before descending, so its entries can be sorted first; files and problems
// from subfolders go into the same found.
void searchFolder(const std::string& folder, CollectionFiles& found)
{
    std::error_code error;
    std::vector<std::pair<std::string, fs::file_status>> entries;
    fs::directory_iterator it(utf8Path(folder), error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        // Does not follow links, so a link to a folder is never taken for a directory and
        // descended into.
        const fs::file_status status = it->symlink_status(statusError);
        // An entry whose status cannot be read gets an empty status: it counts as neither folder
        // nor link, and its extension alone decides.
        entries.emplace_back(pathUtf8(it->path()), statusError ? fs::file_status() : status);
    }
    // Catches a failure to open the folder as well as one midway, where the entries already
    // gathered are dropped.
    if (error) {
        found.problems.push_back(folder + ": " + reason(error));
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, status] : entries) {
        if (fs::is_directory(status)) {
            searchFolder(path, found);
            continue;
        }
        if (!isCollectionFile(utf8Path(path)))
            continue;
        // A link to a file is read as the file; a link to a folder is passed over.
        std::error_code targetError;
        // A broken link is not a directory, so it stays in the list.
        if (fs::is_symlink(status) && fs::is_directory(fs::status(utf8Path(path), targetError)))
            continue;
        found.files.push_back(path);
    }
}

} // namespace

CollectionFiles collectionFiles(const std::vector<std::string>& paths)
{
    CollectionFiles found;
    for (const auto& path : paths) {
        std::error_code error;
        // Follows links, so a link to a folder is searched when named directly, unlike one met
        // during a search.
        const fs::file_status status = fs::status(utf8Path(path), error);
        if (fs::is_directory(status))
            searchFolder(path, found);
        else if (error && error != std::errc::no_such_file_or_directory)
            found.problems.push_back(path + ": " + reason(error));
        else
            found.files.push_back(path); // a missing file is reported when it is read
    }
    return found;
}
