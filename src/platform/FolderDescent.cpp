/*
 * Tracks one thread's way down a tree. push and pop mirror entering and leaving folders, keep
 * decides whether the folder just entered holds a descriptor taken from DescriptorBudget, and
 * m_route gathers the "/name" parts whose start each Folder records. A folder without a descriptor
 * is opened again by openSubfolder from the nearest open folder above it, or from the anchor
 * through openFromAnchor. Each descriptor taken in keep is given back in pop or letGo, which is
 * why begin and the destructor both call letGo.
 */
#include "FolderDescent.h"

#include "platform/DescriptorBudget.h"
#include "platform/FolderRoute.h"

FolderDescent::~FolderDescent()
{
    letGo();
}

void FolderDescent::begin(int anchor, const std::string &path, const std::string &names)
{
    letGo();
    m_anchor = anchor;
    m_path = &path;
    m_anchorNames = &names;
    m_route.clear();
    m_folders.clear();
}

FileDescriptor FolderDescent::openTop() const
{
    return openFromAnchor({});
}

void FolderDescent::push(const char *name)
{
    // nameAt is the route length before this folder's "/name" is added, so pop can cut exactly
    // that off; for example, route "/a" gives nameAt 2 for "b", the route becomes "/a/b", and pop
    // brings it back to "/a".
    m_folders.push_back({FileDescriptor(), m_route.size()});
    if (name) {
        m_route += '/';
        m_route += name;
    }
}

void FolderDescent::keep(FileDescriptor descriptor, bool wanted)
{
    // Only a descriptor counted against the budget is stored, so pop and letGo give back exactly
    // what was taken.
    if (wanted && DescriptorBudget::shared().tryTake())
        m_folders.back().descriptor = std::move(descriptor);
}

void FolderDescent::pop()
{
    Folder &folder = m_folders.back();
    if (folder.descriptor.isOpen()) {
        folder.descriptor.close();
        DescriptorBudget::shared().give();
    }
    m_route.resize(folder.nameAt);
    m_folders.pop_back();
}

FileDescriptor FolderDescent::openSubfolder(const char *name) const
{
    const size_t last = m_folders.size() - 1;
    if (m_folders[last].descriptor.isOpen())
        return FolderRoute::open(m_folders[last].descriptor.get(), name);
    // The names are the route after the open folder's own part, starting one past the next
    // folder's nameAt to drop its slash; for example, route "/a/b/c" with folder a open gives
    // "b/c/" plus name.
    for (size_t above = last; above-- > 0;) {
        if (m_folders[above].descriptor.isOpen())
            return FolderRoute::openBelow(m_folders[above].descriptor.get(),
                                          m_route.substr(m_folders[above + 1].nameAt + 1) + '/' + name);
    }
    return openFromAnchor(m_route + '/' + name);
}

std::string FolderDescent::namesBelowTop(const std::string &name) const
{
    return m_route.empty() ? name : m_route.substr(1) + '/' + name;
}

std::string FolderDescent::namesBelowAnchor(const std::string &name) const
{
    const std::string names = *m_anchorNames + m_route + '/' + name;
    return m_anchorNames->empty() ? names.substr(1) : names;
}

bool FolderDescent::letGo()
{
    bool any = false;
    for (Folder &folder : m_folders) {
        if (folder.descriptor.isOpen()) {
            folder.descriptor.close();
            DescriptorBudget::shared().give();
            any = true;
        }
    }
    return any;
}

// below: "/name" for each folder below the task's own, or empty for the task's own.
FileDescriptor FolderDescent::openFromAnchor(const std::string &below) const
{
    std::string names = *m_anchorNames + below;
    // With no anchor names, the leading slash of below would make the names start with an empty
    // component, so it is dropped; for example, "/x/n" becomes "x/n".
    if (m_anchorNames->empty() && !names.empty())
        names.erase(0, 1);
    return m_anchor >= 0 ? FolderRoute::openBelow(m_anchor, names) : FolderRoute::openBelowPath(*m_path, names);
}
