#include "OptionRules.h"

#include "platform/DialogTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <climits>

namespace options {

namespace {
// The fields' names as the dialog's labels give them.
const char kPictureWhat[] = QT_TRANSLATE_NOOP("Dialog", "拍照保存目录名");
const char kRecordWhat[] = QT_TRANSLATE_NOOP("Dialog", "录像保存目录名");
} // namespace

QString FolderNameProblem(const QString &what, const QString &name)
{
    if (name.isEmpty())
        return QCoreApplication::translate("OptionRules", "%1不能为空。").arg(what);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QCoreApplication::translate("OptionRules", "%1不能是“%2”。").arg(what, name);
    if (name.contains(QLatin1Char('/')))
        return QCoreApplication::translate("OptionRules", "%1不能包含“/”。").arg(what);
    if (name.contains(QChar(0)))
        return QCoreApplication::translate("OptionRules", "%1不能包含空字符。").arg(what);
    if (name.toUtf8().size() > NAME_MAX)
        return QCoreApplication::translate("OptionRules", "%1太长：最多 %2 字节。").arg(what).arg(NAME_MAX);
    return {};
}

QString SaveDirectoryProblem(const QString &path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("OptionRules", "请选择保存目录。");
    const QFileInfo info(path);
    if (!info.isDir() && !QDir().mkpath(path))
        return QCoreApplication::translate("OptionRules", "保存目录无法创建：%1").arg(path);
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".tervio-probe-XXXXXX")));
    if (!probe.open())
        return QCoreApplication::translate("OptionRules", "保存目录不可写入：%1").arg(path);
    return {};
}

QString OptionsProblem(const QString &saveDirectory, const QString &pictureFolderName,
                       const QString &recordFolderName)
{
    for (const auto &[what, name] : {std::pair {kPictureWhat, pictureFolderName}, {kRecordWhat, recordFolderName}}) {
        const QString problem = FolderNameProblem(platform::ControlText(what), name);
        if (!problem.isEmpty())
            return problem;
    }
    if (QString problem = SaveDirectoryProblem(saveDirectory); !problem.isEmpty())
        return problem;
    for (const QString &name : {pictureFolderName, recordFolderName}) {
        const QFileInfo folder(QDir(saveDirectory).filePath(name));
        if (folder.exists() && !folder.isDir())
            return QCoreApplication::translate("OptionRules", "“%1”已存在，但不是文件夹。")
                .arg(folder.filePath());
    }
    return {};
}

bool AcceptPickedFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace options
