/*
 * Helpers shared by the tests: folders and files inside the private sandbox, checks over the
 * widgets of a window, and a switch to the English interface. The test main fills in the sandbox
 * root before the tests run, and the temporary folders are built from it. The widget checks return
 * one line of text per finding, so an empty list means nothing was found and a failing test can
 * print the list as it is.
 */
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace testsupport {

// Defined beside the test main, which assigns it; until then it is an empty string.
QString &SandboxRootRef();

QString SandboxRoot()
{
    return SandboxRootRef();
}

// The counter is shared by all hints, so two calls with "cli" in one process get different
// folders, such as cli0 and cli1. The path has no slash at its end; callers add their own.
QString MakeTempFolder(const QString &hint)
{
    static std::atomic<int> counter{0};
    const QString path = SandboxRoot() + QStringLiteral("/work/") + hint + QString::number(counter++);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString DataPath(const QString &name)
{
    return QString::fromLocal8Bit(qgetenv("TERVIO_TEST_DATA")) + QLatin1Char('/') + name;
}

QString BinFolder()
{
    // The link leads to the running test program, so the result does not depend on the current
    // folder. The command line tests expect tervio-cli in the same place.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// An empty result stands for a file that could not be opened as well as for an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport

// Lists the controls that a screen reader could not announce: those without a name, or with a role
// that says nothing about their use. Visibility is asked relative to the window, so the window
// itself need not be on screen.
QStringList testsupport::UnusableControls(QWidget *window)
{
    QStringList unusable;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        const QByteArray className = widget->metaObject()->className();
        // These classes are checked even when they take no keyboard focus; any other widget
        // without focus is passed over as not being a control.
        const bool ownControl = widget->inherits("CToolCellButton") || widget->inherits("CDSButton") ||
                                widget->inherits("CTabStrip");
        if (!ownControl && widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface gets no role and no name, and so is reported.
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        const bool vague = role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane;
        if (name.trimmed().isEmpty() || vague)
            unusable << QStringLiteral("%1 %2 role %3 name \"%4\"")
                            .arg(QString::fromLatin1(className), widget->objectName())
                            .arg(int(role))
                            .arg(name);
    }
    return unusable;
}

namespace {

bool IsChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// Depth 0 is the widget itself, and its parts are followed for two more levels.
void CheckAccessible(QAccessibleInterface *iface, const QString &where, QStringList &found, int depth)
{
    if (!iface || depth > 2)
        return;
    for (auto [kind, what] : {std::pair{QAccessible::Name, "name"}, std::pair{QAccessible::Description, "description"}}) {
        const QString text = iface->text(kind);
        if (IsChinese(text))
            found << QStringLiteral("%1 accessible %2 \"%3\"").arg(where, QLatin1String(what), text);
    }
    // Parts drawn by the control itself (tabs, cells, headers) are children without a widget
    // of their own; list and tree entries are data and are left alone.
    const QAccessible::Role role = iface->role();
    // The control's own name and description have been checked by now; only its children are left
    // out.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
        role == QAccessible::ListItem || role == QAccessible::TreeItem)
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        // A child widget has an object of its own and is met by the loop in ChineseTexts, so only
        // parts that share the control's object are followed.
        if (child && child->object() == iface->object())
            CheckAccessible(child, where, found, depth + 1);
    }
}

} // namespace

QStringList testsupport::ChineseTexts(QWidget *window)
{
    QStringList found;
    // The title is read separately because the search below returns only the window's children.
    if (IsChinese(window->windowTitle()))
        found << QStringLiteral("window title \"%1\"").arg(window->windowTitle());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                           widget->objectName());
        auto add = [&](const char *what, const QString &text) {
            if (IsChinese(text))
                found << QStringLiteral("%1 %2 \"%3\"").arg(where, QLatin1String(what), text);
        };
        add("tip", widget->toolTip());
        if (auto *label = qobject_cast<QLabel *>(widget))
            add("text", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add("text", button->text());
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            add("title", group->title());
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add("entry", combo->itemText(i));
        }
        if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->model()) {
            const int count = header->orientation() == Qt::Horizontal ? header->model()->columnCount()
                                                                       : header->model()->rowCount();
            for (int i = 0; i < count; ++i)
                add("header", header->model()->headerData(i, header->orientation()).toString());
        }
        CheckAccessible(QAccessible::queryAccessibleInterface(widget), where, found, 0);
    }
    // Two widgets of the same class without object names can give the same line.
    found.removeDuplicates();
    return found;
}

QLocale testsupport::ChineseInterfaceLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

testsupport::EnglishInterface::EnglishInterface() : m_translator(new QTranslator)
{
    // The translator is installed only when its file could be loaded, but the locale below changes
    // either way.
    m_installed = m_translator->load(QStringLiteral(TERVIO_ENGLISH_QM)) &&
                  QCoreApplication::installTranslator(m_translator);
    // As start-up does for an English desktop: the desktop's texts in English too.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The translator is taken out of the application before it is deleted. The locale goes back to the
// one the test main sets, not to whatever was in use when the object was made.
testsupport::EnglishInterface::~EnglishInterface()
{
    QCoreApplication::removeTranslator(m_translator);
    QLocale::setDefault(testsupport::ChineseInterfaceLocale());
    delete m_translator;
}
