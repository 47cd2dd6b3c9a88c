/*
 * Keeps one table from kind name to maker function, which Register fills and Create looks up and
 * calls.
 */
#include "CTabPageFactory.h"

#include "CTabCellView.h"

#include <QHash>

namespace {
QHash<QString, CTabPageFactory::Maker> &Makers()
{
    // Built at first use, so a Register call made while other statics are being initialised finds
    // the table ready.
    static QHash<QString, CTabPageFactory::Maker> makers;
    return makers;
}
} // namespace

void CTabPageFactory::Register(const QString &kind, Maker maker)
{
    // An empty maker removes the kind, so Create never calls an empty function, which would throw.
    if (maker)
        Makers().insert(kind, std::move(maker));
    else
        Makers().remove(kind);
}

bool CTabPageFactory::IsRegistered(const QString &kind)
{
    return Makers().contains(kind);
}

std::unique_ptr<CTabCellView> CTabPageFactory::Create(const QString &kind)
{
    const auto found = Makers().constFind(kind);
    return found == Makers().constEnd() ? nullptr : found.value()();
}
