/*
 * Loads the local programs' token from its file, or makes and saves a new one, and checks
 * candidates against it.
 */
#include "ServiceToken.h"

#include "PrivateFile.h"
#include "RequestChecks.h"

#include <QRandomGenerator>

namespace service {

namespace {

bool IsTokenText(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so bytes must be a multiple of four. 32 bytes are 8
    // words and give the 64 characters IsTokenText asks for.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data()) + bytes / 4);
    return raw.toHex();
}

ServiceToken::ServiceToken(const QString &path)
{
    if (const auto existing = ReadPrivateFile(path, 1024)) {
        const QByteArray text = existing->trimmed();
        if (IsTokenText(text)) {
            m_token = text;
            return;
        }
    }
    const QByteArray fresh = RandomHex(32);
    // A token that could not be saved is dropped, since local programs could not read it.
    if (WritePrivateFile(path, fresh + '\n'))
        m_token = fresh;
}

bool ServiceToken::Matches(const QByteArray &candidate) const
{
    return !m_token.isEmpty() && ConstantTimeEquals(m_token, candidate);
}

} // namespace service
