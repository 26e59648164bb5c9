#pragma once

// SHA-256 through OpenSSL's EVP interface (hardware-accelerated where the processor offers it).
// One digest per object; one thread at a time per object.

#include <QByteArray>

struct evp_md_ctx_st;

class Sha256
{
public:
    static constexpr int DigestLength = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // Starts a new digest, dropping what was added so far.
    void reset();
    // Continues from where other is: both then digest the same bytes so far.
    void copyStateFrom(const Sha256 &other);
    void addData(const char *data, qint64 length);
    // The 32 bytes of the digest of everything added since the last reset; then starts afresh.
    QByteArray result();

    static QByteArray hash(const QByteArray &data);

private:
    evp_md_ctx_st *m_context;
};
