/*
 * Turns a file name into a type description and an icon in two cached steps. The text after the
 * last dot picks the type facts, and the MIME name in them picks the icon. Both caches are
 * unlocked function statics that keep their entries until the program ends, so calls must stay on
 * one thread.
 */
#include "FileTypeIcons.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace explorer {

namespace {

struct TypeFacts
{
    QString mimeName;
    QString description;
};

// The reference points into the cache, where a later insert may move it, so callers take what they
// need at once. "a.tar.GZ" is looked up as "gz"; ".profile" and "README" share the empty suffix
// and get empty facts.
const TypeFacts &FactsFor(const QString &name)
{
    static QHash<QString, TypeFacts> bySuffix;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    auto it = bySuffix.constFind(suffix);
    if (it != bySuffix.constEnd())
        return *it;
    static const QMimeDatabase database;
    TypeFacts facts;
    if (!suffix.isEmpty()) {
        const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + suffix);
        if (!types.isEmpty()) {
            facts.mimeName = types.front().name();
            facts.description = types.front().comment();
        }
    }
    return *bySuffix.insert(suffix, facts);
}

// Without a desktop that names its icon theme, the freedesktop default theme is looked
// in after the (then bare) hicolor theme.
void UseDefaultThemeAsFallback()
{
    // The initialiser of a static runs once, so later calls cost nothing. It must run before the
    // first theme lookup, since icons found are cached.
    static const bool once = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(once);
}

QIcon ThemeIcon(const QString &mimeName)
{
    UseDefaultThemeAsFallback();
    static QHash<QString, QIcon> byType;
    auto it = byType.constFind(mimeName);
    if (it != byType.constEnd())
        return *it;
    QIcon icon;
    if (!mimeName.isEmpty()) {
        static const QMimeDatabase database;
        const QMimeType type = database.mimeTypeForName(mimeName);
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    // Reached for an empty MIME name too, so files of unknown type share one cached icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return *byType.insert(mimeName, icon);
}

} // namespace

QIcon IconForFileName(const QString &name)
{
    return ThemeIcon(FactsFor(name).mimeName);
}

QString TypeNameForFileName(const QString &name)
{
    return FactsFor(name).description;
}

QIcon FolderIcon()
{
    static const QIcon icon = [] {
        UseDefaultThemeAsFallback();
        QIcon theme = QIcon::fromTheme(QStringLiteral("folder"));
        return theme.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirIcon) : theme;
    }();
    return icon;
}

} // namespace explorer
