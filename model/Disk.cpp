#include "Disk.h"

#include <algorithm>
#include <stdexcept>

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
    if (systems.size() > 1 && a != b && a < systems.size() && b < systems.size()) {
        std::swap(systems[a], systems[b]);
        modified = true;
    }
}

const Multisound* Disk::findMultisound(const std::string& multisoundName) const
{
    for (const auto& m : multisounds)
        if (m->name() == multisoundName)
            return m.get();
    return nullptr;
}

void Disk::addSystem(const SystemImage& image)
{
    for (const auto& incoming : image.multisounds) {
        for (const auto& pooled : multisounds) {
            if (pooled->name() == incoming->name() && !pooled->sameContent(*incoming))
                throw std::runtime_error("Name conflict when adding System to Disk. A different multisound named "
                                         + incoming->name() + " is already in the Disk.");
        }
    }

    systems.push_back(image.systemPart());
    for (const auto& incoming : image.multisounds)
        if (findMultisound(incoming->name()) == nullptr)
            multisounds.push_back(std::make_unique<Multisound>(*incoming));
    modified = true;
}

void Disk::removeSystem(const std::string& systemName)
{
    const auto found = std::find_if(systems.begin(), systems.end(), [&](const System& s) { return s.name == systemName; });
    if (found == systems.end())
        return;

    for (const auto& msName : found->multisoundNames()) {
        const bool stillNeeded = std::any_of(systems.begin(), systems.end(), [&](const System& other) {
            return &other != &*found && other.usesMultisound(msName);
        });
        if (!stillNeeded)
            std::erase_if(multisounds, [&](const std::unique_ptr<Multisound>& m) { return m->name() == msName; });
    }
    systems.erase(found);
    modified = true;
}

SystemImage Disk::systemImage(const std::string& systemName) const
{
    const auto found = std::find_if(systems.begin(), systems.end(), [&](const System& s) { return s.name == systemName; });
    if (found == systems.end())
        throw std::runtime_error("The System named " + systemName + " does not exist on the Disk named " + name + ".");

    SystemImage image(*found);
    for (std::size_t k = 0; k < found->multisoundList.size(); ++k) {
        if (const Multisound* pooled = findMultisound(found->multisoundList[k].name)) {
            auto copy = std::make_unique<Multisound>(*pooled);
            if (!copy->params.empty())
                copy->params[0] = static_cast<std::uint8_t>(k);
            image.multisounds.push_back(std::move(copy));
        }
    }
    return image;
}
