#pragma once

#include <QString>

#include <functional>
#include <memory>

class CTabCellView;

// Makes CTabManager pages by kind name ("CSimpleView", "CPicFileInfo", ...): each page
// class registers a maker once, and a pane asks for its pages by name. UI thread.
class CTabPageFactory
{
public:
    using Maker = std::function<std::unique_ptr<CTabCellView>()>;

    // Registers or replaces the maker of a kind.
    static void Register(const QString &kind, Maker maker);
    template <class Page> static void Register(const QString &kind)
    {
        Register(kind, [] { return std::make_unique<Page>(); });
    }
    static bool IsRegistered(const QString &kind);
    // A new page of that kind, or null for an unknown kind.
    static std::unique_ptr<CTabCellView> Create(const QString &kind);
};
