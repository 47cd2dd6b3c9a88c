/*
 * Checks the options dialog's folder names and save directory and words the first problem found as
 * a translated sentence. OptionsProblem runs the other checks from cheap to costly: the names are
 * judged as text, and only then is the file system touched. Checking is not free of effects, since
 * a missing save directory is created and stays even if a later check fails.
 */
#include "OptionRules.h"

#include "platform/DialogTemplate.h"
#include "settings/CIniFile.h"
#include "settings/SettingsPaths.h"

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
    switch (settings::FolderNameFaultOf(name)) {
    case settings::FolderNameFault::None:
        return {};
    case settings::FolderNameFault::Empty:
        return QCoreApplication::translate("OptionRules", "%1不能为空。").arg(what);
    case settings::FolderNameFault::Dot:
        // Both texts go in with one arg call, so a "%1" typed into the name is not taken for a
        // placeholder.
        return QCoreApplication::translate("OptionRules", "%1不能是“%2”。").arg(what, name);
    case settings::FolderNameFault::Slash:
        return QCoreApplication::translate("OptionRules", "%1不能包含“/”。").arg(what);
    case settings::FolderNameFault::Nul:
        return QCoreApplication::translate("OptionRules", "%1不能包含空字符。").arg(what);
    case settings::FolderNameFault::TooLong:
        return QCoreApplication::translate("OptionRules", "%1太长：最多 %2 字节。").arg(what).arg(NAME_MAX);
    }
    // Reached only by a value that no case covers; it counts as no problem.
    return {};
}

QString SaveDirectoryProblem(const QString &path)
{
    // PATH_MAX includes the closing NUL, hence >= here and PATH_MAX - 1 in the sentence. Bytes are
    // counted as well as characters: 2000 Chinese characters are about 6000 bytes in UTF-8, over a
    // PATH_MAX of 4096.
    if (path.isEmpty())
        return QCoreApplication::translate("OptionRules", "请选择保存目录。");
    // What the settings file holds is what the next start uses: never a path it would cut.
    if (path.size() > settings::CIniFile::kMaxValueLength || path.toUtf8().size() >= PATH_MAX)
        return QCoreApplication::translate("OptionRules", "保存目录的路径太长：最多 %1 字节。").arg(PATH_MAX - 1);
    const QFileInfo info(path);
    if (!info.isDir() && !QDir().mkpath(path))
        return QCoreApplication::translate("OptionRules", "保存目录无法创建：%1").arg(path);
    // Creating a real file tests writing more reliably than permission bits do, for instance on a
    // read-only mount. Qt replaces the X's with a unique ending, and the file is removed when
    // probe goes out of scope.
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
    // Runs after the save directory has passed. A folder that does not exist yet is accepted and
    // not created here.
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
    // Qt's folder dialog returns an empty path when cancelled, which is refused here.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace options
