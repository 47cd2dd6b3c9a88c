#include "FileListMime.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace explorer {

namespace {

// A path taken from outside: only an absolute local path, with "." and ".." resolved,
// so its last name is a plain file name.
QString AcceptedPath(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    const QString clean = QDir::cleanPath(path);
    return clean == QStringLiteral("/") ? QString() : clean;
}

} // namespace

QMimeData *MakeFileListMimeData(const QStringList &paths, bool cut)
{
    QList<QUrl> urls;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        urls.push_back(url);
        gnome += '\n' + url.toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls); // text/uri-list
    data->setData(QString::fromLatin1(kGnomeCopiedFiles), gnome);
    data->setData(QString::fromLatin1(kKdeCutSelection), cut ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    return data;
}

namespace {

// Hands each address a clipboard or drop carries to take, in order, until it returns
// false: the gnome list when there is one with an address in it, else text/uri-list
// (one address a line, "#" lines are comments). Addresses are read as they are
// needed, so a question answered by the first costs one. Returns whether the files
// are marked cut.
template <class Take> bool ForEachCarriedUrl(const QMimeData *data, Take take)
{
    bool cut = false;
    const QString kdeType = QString::fromLatin1(kKdeCutSelection);
    if (data->hasFormat(kdeType) && data->data(kdeType).startsWith('1'))
        cut = true;
    const auto walk = [&](const QByteArray &text, qsizetype from, bool skipComments) {
        bool any = false;
        while (from <= text.size()) {
            qsizetype end = text.indexOf('\n', from);
            if (end < 0)
                end = text.size();
            const QByteArray line = text.mid(from, end - from).trimmed();
            from = end + 1;
            if (line.isEmpty() || (skipComments && line.startsWith('#')))
                continue;
            any = true;
            if (!take(QUrl::fromEncoded(line)))
                break;
        }
        return any;
    };
    const QString gnomeType = QString::fromLatin1(kGnomeCopiedFiles);
    if (data->hasFormat(gnomeType)) {
        const QByteArray text = data->data(gnomeType);
        qsizetype firstEnd = text.indexOf('\n');
        if (firstEnd < 0)
            firstEnd = text.size();
        if (text.left(firstEnd).trimmed() == "cut")
            cut = true;
        if (walk(text, firstEnd + 1, false))
            return cut;
    }
    if (data->hasFormat(QStringLiteral("text/uri-list")))
        walk(data->data(QStringLiteral("text/uri-list")), 0, true);
    return cut;
}

} // namespace

FileList ReadFileList(const QMimeData *data)
{
    FileList list;
    if (!data)
        return list;
    // Each path once, in the order given; a drop of ten thousand files takes one look
    // per path, not a search through those before it.
    QSet<QString> seen;
    list.cut = ForEachCarriedUrl(data, [&](const QUrl &url) {
        const QString path = AcceptedPath(url);
        if (path.isEmpty())
            return true;
        const qsizetype before = seen.size();
        seen.insert(path);
        if (seen.size() != before)
            list.paths.push_back(path);
        return true;
    });
    return list;
}

Qt::DropAction ChosenDropAction(Qt::DropActions possible, Qt::DropAction proposed, Qt::KeyboardModifiers modifiers)
{
    const bool move = (possible & Qt::MoveAction) && (proposed == Qt::MoveAction || (modifiers & Qt::ShiftModifier));
    if (move)
        return Qt::MoveAction;
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    return possible & Qt::MoveAction ? Qt::MoveAction : Qt::IgnoreAction;
}

void AnswerFileDrag(QDragMoveEvent *drag)
{
    const Qt::DropAction action = ChosenDropAction(drag->possibleActions(), drag->proposedAction(), drag->modifiers());
    drag->setDropAction(action);
    if (action == Qt::IgnoreAction)
        drag->ignore();
    else
        drag->accept();
}

bool HasFileList(const QMimeData *data)
{
    // Asked on every move of a drag: the first local file answers.
    if (!data)
        return false;
    bool found = false;
    ForEachCarriedUrl(data, [&](const QUrl &url) {
        found = !AcceptedPath(url).isEmpty();
        return !found;
    });
    return found;
}

bool DraggedFiles::Carried(const QDragMoveEvent *drag, QEvent::Type type)
{
    if (type == QEvent::DragEnter || drag->mimeData() != m_data) {
        m_data = drag->mimeData();
        m_carried = HasFileList(m_data);
    }
    return m_carried;
}

bool IsDragEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave
           || type == QEvent::Drop;
}

} // namespace explorer
