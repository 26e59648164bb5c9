#pragma once

// Makes every write past a number of bytes in any file fail, as a full disk or
// a quota would, while it lives: RLIMIT_FSIZE lowered, with SIGXFSZ ignored so
// the write fails with EFBIG instead of ending the process.

#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_ok = false;
};
