#pragma once

// One walking thread's way down a tree, from the folder its task began in to the one it walks now: each folder's name
// and, while it holds a descriptor of the process's budget, its descriptor. A folder that holds none is found again
// by the names from the nearest open folder above it, or from where the task's own folder is found, never through a
// link. One thread; reused from task to task.

#include "platform/FileDescriptor.h"

#include <string>
#include <vector>

class FolderDescent
{
public:
    FolderDescent() = default;
    ~FolderDescent();
    FolderDescent(const FolderDescent &) = delete;
    FolderDescent &operator=(const FolderDescent &) = delete;

    // Starts a task: its folder lies at names (entry names joined by '/', may be empty) below the open folder anchor,
    // or below the item at path when anchor is -1. Both strings must outlive the task.
    void begin(int anchor, const std::string &path, const std::string &names);
    // The task's own folder, opened anew.
    FileDescriptor openTop() const;

    // Goes down into the subfolder name of the folder entered last (nullptr: into the task's own folder).
    void push(const char *name);
    // Keeps the folder entered last open through descriptor when wanted and the budget gives one; else closes it.
    void keep(FileDescriptor descriptor, bool wanted);
    // Closes the folder entered last when it is open, and goes back up.
    void pop();

    // The folder at depth (0: the task's own) when it is open, else -1.
    int descriptor(int depth) const { return m_folders[size_t(depth)].descriptor.get(); }
    // The subfolder name of the folder entered last, through the nearest open folder; errno tells why not.
    FileDescriptor openSubfolder(const char *name) const;
    // Entry names joined by '/' down to the subfolder name of the folder entered last: from the task's own folder,
    // or from where that is found.
    std::string namesBelowTop(const std::string &name) const;
    std::string namesBelowAnchor(const std::string &name) const;

    // Closes every folder kept open, giving their descriptors back to the budget; true when there was any.
    bool letGo();

private:
    FileDescriptor openFromAnchor(const std::string &below) const;

    struct Folder
    {
        FileDescriptor descriptor; // while kept open, with a descriptor of the budget
        size_t nameAt = 0; // where "/name" starts in m_route
    };

    int m_anchor = -1;
    const std::string *m_path = nullptr;
    const std::string *m_anchorNames = nullptr;
    std::string m_route; // "/name" for each folder below the task's own
    std::vector<Folder> m_folders;
};
