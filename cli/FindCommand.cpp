// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli find TEXT PATH... [--json]: which files of a collection hold a System, program or
// multisound whose name contains TEXT.
#include "CatalogOpen.h"
#include "CliSupport.h"
#include "CollectionFiles.h"
#include "Commands.h"
#include "NameSearch.h"

#include <iostream>

namespace {

const char* kindWord(NameMatch::Kind kind)
{
    switch (kind) {
    case NameMatch::Kind::system: return "system";
    case NameMatch::Kind::program: return "program";
    case NameMatch::Kind::multisound: return "multisound";
    }
    return "";
}

// FILE: System "NAME"; FILE: System "NAME": program "NAME"; FILE: multisound "NAME" (a pool
// multisound that no System lists).
void printLine(const std::string& file, const NameMatch& match)
{
    std::cout << terminalSafe(file) << ":";
    if (match.system)
        std::cout << " System " << jsonQuoted(*match.system);
    if (match.kind != NameMatch::Kind::system)
        std::cout << (match.system ? ": " : " ") << kindWord(match.kind) << " " << jsonQuoted(match.name);
    std::cout << "\n";
}

void printJson(const std::string& file, const NameMatch& match, bool first)
{
    std::cout << (first ? "" : ",") << "{\"file\":" << jsonQuoted(file)
              << ",\"system\":" << (match.system ? jsonQuoted(*match.system) : std::string("null")) << ",\"kind\":\""
              << kindWord(match.kind) << "\",\"name\":" << jsonQuoted(match.name) << "}";
}

// An error's text as one warning line: its lines joined.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

} // namespace

int runFind(const CommandArgs& args)
{
    const std::vector<std::string>& positional = args.positional();
    const bool json = args.has("--json");
    const std::string& text = positional[0];
    const CollectionFiles found = collectionFiles({positional.begin() + 1, positional.end()});
    for (const auto& problem : found.problems)
        std::cerr << "warning: " << terminalSafe(problem) << "\n";

    bool any = false;
    if (json)
        std::cout << "[";
    for (const auto& file : found.files) {
        std::vector<NameMatch> matches;
        try {
            // Names and structure only; a damaged file is a warning and the search goes on.
            matches = findNames(*openCatalog(file, DiskCatalog::Systems::counted), text);
        } catch (const std::exception& e) {
            std::cerr << "warning: " << terminalSafe(file) << ": " << terminalSafe(oneLine(e.what())) << "\n";
            continue;
        }
        for (const auto& match : matches) {
            if (json)
                printJson(file, match, !any);
            else
                printLine(file, match);
            any = true;
        }
    }
    if (json)
        std::cout << "]\n";
    std::cout << std::flush;
    if (!std::cout)
        return 1;
    // As grep: 0 when something was found, 1 when nothing was.
    return any ? 0 : 1;
}
