#pragma once

// While it lives, every size walk and tree scan sees the entries of the names given as another folder (device, inode,
// a mount's root), so a bind loop can be tested without mounting anything. One at a time; set the looks up before a
// walk starts.

#include <QByteArray>
#include <QHash>

class FakeLooks
{
public:
    FakeLooks();
    ~FakeLooks();
    FakeLooks(const FakeLooks &) = delete;
    FakeLooks &operator=(const FakeLooks &) = delete;

    void add(const QByteArray &name, quint64 device, quint64 inode, bool mountRoot);

private:
    struct Look {
        quint64 device = 0;
        quint64 inode = 0;
        bool mountRoot = false;
    };
    static void lookAsFaked(const char *name, quint64 &device, quint64 &inode, bool &mountRoot);

    static QHash<QByteArray, Look> s_looks;
};
