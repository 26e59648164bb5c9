#pragma once

// Owns one open file descriptor and closes it when it goes (leaving errno as it was). Movable, not copyable. Any
// thread; one owner at a time. Every descriptor the program opens is held by one of these from the moment it opens.

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1);
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Closes it now: close(2) may be the first to report a failed write (a network file system, a full disk), so
    // its answer counts. False with errno set when it failed; true when nothing was open.
    bool close();
    // Gives the descriptor up without closing it.
    int release();

private:
    int m_fd;
};
