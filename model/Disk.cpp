// SPDX-License-Identifier: GPL-3.0-or-later
#include "Disk.h"

#include "ShownText.h"

#include <algorithm>
#include <stdexcept>

// Edits a Disk's ordered Systems and the pool of multisounds they share. Systems refer to
// multisounds by name, so the pool holds one per name: adding a System checks for clashes before
// it stores anything, and removing one drops the multisounds that no other System lists. Taking a
// System out as an image does the reverse of adding, copying its multisounds from the pool in list
// order. The operations by name find the first match and pass its position on to those by row.
// Edits that change something set modified; those that change nothing leave it alone.
Disk::Disk(std::string diskName) : name(std::move(diskName)) {}

void Disk::setName(const std::string& newName)
{
    if (newName != name) {
        name = newName;
        modified = true;
    }
}

std::vector<std::string> Disk::systemNames() const
{
    std::vector<std::string> names;
    names.reserve(systems.size());
    for (const auto& s : systems)
        names.push_back(s.name);
    return names;
}

std::string Disk::systemName(unsigned index) const
{
    // An index past the end gives an empty name instead of an error.
    return index < systems.size() ? systems[index].name : std::string();
}

void Disk::renameSystem(unsigned index, const std::string& newName)
{
    if (index < systems.size() && systems[index].name != newName) {
        systems[index].name = newName;
        modified = true;
    }
}

void Disk::swapSystems(unsigned a, unsigned b)
{
    // Equal or out-of-range rows change nothing and leave modified as it was. The pool needs no
    // change, because Systems find their multisounds by name.
    if (systems.size() > 1 && a != b && a < systems.size() && b < systems.size()) {
        std::swap(systems[a], systems[b]);
        modified = true;
    }
}

const Multisound* Disk::findMultisound(const std::string& multisoundName) const
{
    // The pointer stays good when the pool grows, since the vector holds unique_ptrs and the
    // multisound itself does not move. It ends when that multisound is removed.
    for (const auto& m : multisounds)
        if (m->name() == multisoundName)
            return m.get();
    return nullptr;
}

void Disk::addSystem(const SystemImage& image)
{
    // Every check comes before the first change, which is what leaves the Disk untouched on a
    // throw. A pooled multisound with the same name and the same content is no conflict; it is
    // simply shared.
    for (auto incoming = image.multisounds.begin(); incoming != image.multisounds.end(); ++incoming) {
        for (const auto& pooled : multisounds) {
            if (pooled->name() == (*incoming)->name() && !pooled->sameContent(**incoming))
                throw std::runtime_error("Name conflict when adding System to Disk. A different multisound named "
                                         + shownName((*incoming)->name()) + " is already in the Disk.");
        }
        // The pool keeps one multisound per name, so of two different ones that share a name
        // in the image the second would be dropped unseen, its samples lost. The instrument
        // still holds both; the user can rename one there and receive again.
        for (auto earlier = image.multisounds.begin(); earlier != incoming; ++earlier) {
            if ((*earlier)->name() == (*incoming)->name() && !(*earlier)->sameContent(**incoming))
                throw std::runtime_error("Name conflict when adding System to Disk. The System holds two different "
                                         "multisounds named " + shownName((*incoming)->name()) + ".");
        }
    }

    systems.push_back(image.systemPart());
    // The pool is searched again for each multisound, so two identical ones in the image are
    // stored once. With A pooled and an image of A, B and B, only one B is added. The pool gets
    // copies, and the image keeps its own.
    for (const auto& incoming : image.multisounds)
        if (findMultisound(incoming->name()) == nullptr)
            multisounds.push_back(std::make_unique<Multisound>(*incoming));
    modified = true;
}

namespace {

// The position of the first System of that name, or the number of Systems when there is none.
unsigned firstSystemNamed(const std::vector<System>& systems, const std::string& systemName)
{
    const auto found = std::find_if(systems.begin(), systems.end(), [&](const System& s) { return s.name == systemName; });
    // When nothing matches, the result equals systems.size(), which callers treat as out of range.
    return static_cast<unsigned>(found - systems.begin());
}

} // namespace

void Disk::removeSystem(const std::string& systemName)
{
    // An unknown name gives an index past the end, which removeSystemAt ignores.
    removeSystemAt(firstSystemNamed(systems, systemName));
}

void Disk::removeSystemAt(unsigned index)
{
    if (index >= systems.size())
        return;
    const auto removed = systems.begin() + index;
    for (const auto& msName : removed->multisoundNames()) {
        const bool stillNeeded = std::any_of(systems.begin(), systems.end(), [&](const System& other) {
            // The System is told apart by address, not by name, because another System may bear
            // the same name and still need the multisound. If X lists A and B and Y lists B,
            // removing X drops A and keeps B.
            return &other != &*removed && other.usesMultisound(msName);
        });
        if (!stillNeeded)
            std::erase_if(multisounds, [&](const std::unique_ptr<Multisound>& m) { return m->name() == msName; });
    }
    // Erased last, because the loop above still uses the iterator to it.
    systems.erase(removed);
    modified = true;
}

SystemImage Disk::systemImage(const std::string& systemName) const
{
    const unsigned index = firstSystemNamed(systems, systemName);
    if (index >= systems.size())
        throw std::runtime_error("The System named " + shownName(systemName) + " does not exist on the Disk named " + shownName(name) + ".");
    return systemImageAt(index);
}

SystemImage Disk::systemImageAt(unsigned index) const
{
    if (index >= systems.size())
        throw std::runtime_error("There is no System at row " + std::to_string(index + 1) + " of the Disk named " + shownName(name)
                                 + ".");
    const System& system = systems[index];
    SystemImage image(system);
    // k counts list entries, not copies made. If the list is A, B, C and B is not in the pool, C
    // still gets number 2, the position by which the programs refer to it.
    for (std::size_t k = 0; k < system.multisoundList.size(); ++k) {
        if (const Multisound* pooled = findMultisound(system.multisoundList[k].name)) {
            auto copy = std::make_unique<Multisound>(*pooled);
            // Only the copy is renumbered. The pooled multisound may stand at different positions
            // in several Systems.
            if (!copy->params.empty())
                copy->params[0] = static_cast<std::uint8_t>(k);
            image.multisounds.push_back(std::move(copy));
        }
    }
    return image;
}

std::string Disk::nextNewSystemName() const
{
    std::string candidate;
    for (int i = 1; i <= 999; ++i) {
        candidate = "New System " + std::to_string(i);
        // Stops at the first free number: with "New System 1" and "New System 3" present, the
        // result is "New System 2".
        if (firstSystemNamed(systems, candidate) == systems.size())
            break;
    }
    return candidate;
}
