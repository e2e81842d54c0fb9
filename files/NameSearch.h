// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

#include <optional>
#include <string>
#include <vector>

// What `find` looks for in a Disk: the Systems, programs and multisounds whose names contain a
// text, letter case aside (ASCII letters only: DSS-1 names are ASCII, and a byte above 0x7F is
// compared as it is).
struct NameMatch {
    enum class Kind { system, program, multisound };
    Kind kind;
    std::optional<std::string> system; // the System it belongs to; none for a pool multisound that no System lists
    std::string name;

    bool operator==(const NameMatch&) const = default;
};

// Whether name contains text, ASCII letter case aside; the empty text is in every name.
bool containsFolded(const std::string& name, const std::string& text);

// In Disk order: for each System, the System itself when its name matches, then its matching
// programs in program order, then the matching multisounds of its list in list order (a name
// that occurs twice in one System is given once); then the matching multisounds of the pool that
// no System lists.
std::vector<NameMatch> findNames(const Disk& disk, const std::string& text);
class DiskCatalog;
// The same over a catalog, one System at a time (a catalog that only counted its Systems).
std::vector<NameMatch> findNames(const DiskCatalog& catalog, const std::string& text);
