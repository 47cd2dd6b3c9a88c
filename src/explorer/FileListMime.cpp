#include "FileListMime.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QMimeData>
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

FileList ReadFileList(const QMimeData *data)
{
    FileList list;
    if (!data)
        return list;
    QList<QUrl> urls;
    const QString gnomeType = QString::fromLatin1(kGnomeCopiedFiles);
    if (data->hasFormat(gnomeType)) {
        const QList<QByteArray> lines = data->data(gnomeType).split('\n');
        if (!lines.isEmpty())
            list.cut = lines.front().trimmed() == "cut";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.isEmpty())
                urls.push_back(QUrl::fromEncoded(line));
        }
    }
    if (urls.isEmpty())
        urls = data->urls();
    const QString kdeType = QString::fromLatin1(kKdeCutSelection);
    if (data->hasFormat(kdeType) && data->data(kdeType).startsWith('1'))
        list.cut = true;
    for (const QUrl &url : urls) {
        const QString path = AcceptedPath(url);
        if (!path.isEmpty() && !list.paths.contains(path))
            list.paths.push_back(path);
    }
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
    return !ReadFileList(data).paths.isEmpty();
}

bool IsDragEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave
           || type == QEvent::Drop;
}

} // namespace explorer
