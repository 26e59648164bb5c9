/*
 * Owns one OpenSSL digest context per object: the constructor creates and initialises it, addData
 * feeds it bytes, and result finishes the digest and then initialises the context again.
 */
#include "Sha256.h"

#include <openssl/evp.h>

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    reset();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::reset()
{
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
}

void Sha256::copyStateFrom(const Sha256 &other)
{
    EVP_MD_CTX_copy_ex(m_context, other.m_context);
}

void Sha256::addData(const char *data, qint64 length)
{
    // A zero or negative length adds nothing.
    if (length > 0)
        EVP_DigestUpdate(m_context, data, size_t(length));
}

QByteArray Sha256::result()
{
    QByteArray digest(DigestLength, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    // Starting afresh here lets the same object hash another input right after, with no call to
    // reset.
    reset();
    return digest;
}

QByteArray Sha256::hash(const QByteArray &data)
{
    Sha256 digest;
    digest.addData(data.constData(), data.size());
    return digest.result();
}
