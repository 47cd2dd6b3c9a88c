/*
 * Carries out a copy, move, deletion or renaming on a worker thread, while the calling thread
 * keeps the user interface painted. Run checks the request, turns it into a WorkPlan, asks for
 * confirmation and starts Work, then polls the shared WorkState until the worker has finished. The
 * worker has its own copy of the plan, so the two threads meet only in WorkState, through atomics
 * and a mutex. Errors are gathered per item and shown at the end. Events are processed during Run,
 * so a caller must expect its own objects to be gone when it returns.
 */
#include "CFileOperation.h"

#include "FileTransfer.h"
#include "FreedesktopTrash.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Relative paths are resolved here, before the worker starts. Cleaning also drops a trailing
// slash, without which QFileInfo::fileName would be empty.
QString Clean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// What the worker and the user interface thread share while the work runs.
struct WorkState
{
    // Set by the progress window; the worker reads it between items and through the hooks.
    std::atomic<bool> cancel{false};
    // Set after Work has returned, and ends the waiting loop in Run.
    std::atomic<bool> finished{false};
    // Stays 0 until the worker has counted the entries, so the reader has to allow for that.
    std::atomic<int> total{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    QStringList errors; // guarded by mutex
    QString current;    // guarded by mutex: the item being worked on

    void AddError(const QString &error)
    {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    void SetCurrent(const QString &path)
    {
        std::lock_guard lock(mutex);
        current = path;
    }
};

// The request as the worker carries it out, by value.
struct WorkPlan
{
    int kind = 0;
    bool toTrash = false;
    bool makeFolder = false;
    QStringList sources;      // cleaned absolute paths
    // Either this or folder is used by a copy or move. When filled, it has one entry per source,
    // so both lists share an index.
    QStringList targets;      // per source: the exact target, or empty to go into folder
    QString folder;           // the destination folder when targets are empty
};

// A failing source is noted and the next one is tried; only an unusable destination folder ends
// the work early.
void Work(const WorkPlan &plan, WorkState &state)
{
    // The first hook answers whether to go on, so it is the opposite of the cancel flag.
    const explorer::TransferHooks hooks{[&state] { return !state.cancel.load(); },
                                        [&state] { state.done.fetch_add(1); },
                                        [&state](const QString &path) { state.SetCurrent(path); }};
    // Progress counts files and folders; a trash rename or a rename is one step each.
    int total = 0;
    for (const QString &source : plan.sources) {
        if (state.cancel.load())
            break;
        const bool oneStep = plan.kind == CFileOperation::kRename || plan.toTrash;
        total += oneStep ? 1 : explorer::CountEntries(source);
    }
    // At least 1, because Qt shows a busy indicator instead of progress for a range from 0 to 0.
    state.total.store(std::max(total, 1));

    if ((plan.kind == CFileOperation::kCopy || plan.kind == CFileOperation::kMove) && plan.targets.isEmpty() &&
        !QFileInfo(plan.folder).isDir()) {
        // mkpath also makes missing parent folders. If this fails, no source has been touched yet.
        if (!plan.makeFolder || !QDir().mkpath(plan.folder)) {
            state.AddError(CFileOperation::tr("“%1”：目标文件夹不存在").arg(plan.folder));
            return;
        }
    }
    for (qsizetype i = 0; i < plan.sources.size() && !state.cancel.load(); ++i) {
        const QString &source = plan.sources[i];
        state.SetCurrent(source);
        QString error;
        bool ok = true;
        if (!explorer::EntryExists(source)) {
            state.AddError(CFileOperation::tr("“%1”：找不到该项目").arg(source));
            continue;
        }
        switch (plan.kind) {
        case CFileOperation::kDelete:
            if (plan.toTrash) {
                const explorer::TrashOutcome outcome = explorer::MoveToTrash(source, hooks);
                ok = outcome.ok;
                error = outcome.error;
            } else {
                ok = explorer::RemoveEntry(source, hooks, &error);
            }
            break;
        case CFileOperation::kRename:
            ok = explorer::MoveEntry(source, plan.targets[i], hooks, &error);
            break;
        case CFileOperation::kCopy:
        case CFileOperation::kMove: {
            const QString name = QFileInfo(source).fileName();
            QString target;
            if (!plan.targets.isEmpty()) {
                target = plan.targets[i];
            } else {
                // Moving an item to the folder it is in changes nothing.
                if (plan.kind == CFileOperation::kMove && QFileInfo(source).absolutePath() == plan.folder) {
                    // The skipped entries were counted in the total, so they are added here to let
                    // the bar reach its end.
                    state.done.fetch_add(explorer::CountEntries(source));
                    continue;
                }
                target = plan.folder + QLatin1Char('/') + explorer::UniqueNameIn(plan.folder, name);
            }
            // The target's parent is tested, as the target itself need not exist yet. Copying "/a"
            // into "/a/b" has "/a/b" as that parent, which lies inside "/a", and is refused before
            // anything is written.
            if (explorer::IsSameOrInside(QFileInfo(target).absolutePath(), source)) {
                ok = false;
                error = CFileOperation::tr("“%1”：不能把文件夹放进它自己里面").arg(source);
            } else if (plan.kind == CFileOperation::kCopy) {
                ok = explorer::CopyEntry(source, target, hooks, &error);
            } else {
                ok = explorer::MoveEntry(source, target, hooks, &error);
            }
            break;
        }
        default:
            break;
        }
        // A step broken off by cancelling is no error. Where the helper gave no message, the path
        // itself is listed.
        if (!ok && !state.cancel.load())
            state.AddError(error.isEmpty() ? source : error);
    }
}

QString ActionText(int kind)
{
    switch (kind) {
    case CFileOperation::kMove:
        return CFileOperation::tr("正在移动…");
    case CFileOperation::kCopy:
        return CFileOperation::tr("正在复制…");
    case CFileOperation::kDelete:
        return CFileOperation::tr("正在删除…");
    default:
        return CFileOperation::tr("正在重命名…");
    }
}

} // namespace

bool CFileOperation::IsValid() const
{
    // The range test relies on kMove being the lowest kind and kRename the highest.
    if (!configured || kind < kMove || kind > kRename || sources.isEmpty())
        return false;
    for (const QString &source : sources)
        if (source.isEmpty())
            return false;
    if (kind == kDelete)
        return true;
    // Either one destination for everything or one for each source: three sources with two
    // destinations are refused. A deletion has returned above and needs none.
    return destinations.size() == 1 || destinations.size() == sources.size();
}

bool CFileOperation::Confirm() const
{
    if (kind != kDelete || (flags & kNoConfirmation))
        return true;
    // The same flag decides in Run between trash and removal, so the question matches what will
    // happen.
    const bool toTrash = flags & kAllowUndo;
    QString text;
    if (sources.size() == 1) {
        // Cleaned first, because a path ending in a slash has an empty file name.
        const QString name = QFileInfo(QDir::cleanPath(sources.front())).fileName();
        text = toTrash ? tr("确实要把“%1”移到回收站吗？").arg(name)
                       : tr("确实要永久性地删除“%1”吗？").arg(name);
    } else {
        text = toTrash ? tr("确实要把这 %1 项移到回收站吗？").arg(sources.size())
                       : tr("确实要永久性地删除这 %1 项吗？").arg(sources.size());
    }
    QMessageBox box(toTrash ? QMessageBox::Question : QMessageBox::Warning, tr("确认删除"), text,
                    QMessageBox::Yes | QMessageBox::No, owner.data());
    box.setObjectName(QStringLiteral("DeleteConfirmation"));
    // Enter alone may send things to the trash, where they can be got back, but never
    // removes them for good.
    box.setDefaultButton(toTrash ? QMessageBox::Yes : QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(tr("是"));
    box.button(QMessageBox::No)->setText(tr("否"));
    // Closing the box with Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

void CFileOperation::ShowErrors() const
{
    if (m_errors.isEmpty() || (flags & kNoErrorUi))
        return;
    QMessageBox box(QMessageBox::Warning, tr("无法完成操作"),
                    tr("以下项目未能处理："), QMessageBox::Ok, owner.data());
    box.setObjectName(QStringLiteral("FileOperationErrors"));
    // Ten errors at most keep the box readable: with 12, ten lines are followed by one that tells
    // of 2 more.
    QStringList shown = m_errors.mid(0, 10);
    if (m_errors.size() > shown.size())
        shown.push_back(tr("……还有 %1 项").arg(m_errors.size() - shown.size()));
    box.setInformativeText(shown.join(QLatin1Char('\n')));
    box.exec();
}

// True only when the work ran without errors and was not cancelled. After false, WorkDone tells a
// run that may have changed something from one that never began.
bool CFileOperation::Run()
{
    // Results of an earlier run are cleared, so a refused request does not show them.
    m_started = false;
    m_workDone = false;
    m_returnCode = 0;
    m_errors.clear();
    anyAborted = false;
    if (!IsValid())
        return false;

    WorkPlan plan;
    plan.kind = kind;
    plan.toTrash = kind == kDelete && (flags & kAllowUndo);
    plan.makeFolder = flags & kNoConfirmMkdir;
    for (const QString &source : sources)
        plan.sources.push_back(Clean(source));
    if (kind == kCopy || kind == kMove) {
        // A single destination is an exact target only if there is one source, the path is no
        // existing folder, kMultiDestFiles is set and kNoConfirmMkdir is not. Otherwise it is the
        // folder to put things into. So when targets are filled, their number equals that of the
        // sources.
        const bool intoFolder = destinations.size() == 1 &&
                                (sources.size() > 1 || QFileInfo(destinations.front()).isDir() ||
                                 (flags & kNoConfirmMkdir) || !(flags & kMultiDestFiles));
        if (intoFolder)
            plan.folder = Clean(destinations.front());
        else
            for (const QString &destination : destinations)
                plan.targets.push_back(Clean(destination));
    } else if (kind == kRename) {
        for (const QString &destination : destinations)
            plan.targets.push_back(Clean(destination));
        // IsValid lets several sources with one destination pass, but a renaming needs a target
        // for each.
        if (plan.targets.size() != plan.sources.size())
            return false;
    }

    if (!Confirm()) {
        // A declined question counts as started and aborted, while m_workDone stays false.
        m_started = true;
        anyAborted = true;
        m_returnCode = kCancelled;
        return false;
    }
    m_started = true;

    // Shared ownership keeps the state alive for the worker and for the connection to the cancel
    // button.
    auto state = std::make_shared<WorkState>();
    // The plan is captured by value, so the worker reads nothing from this object.
    std::thread worker([plan, state] {
        Work(plan, *state);
        state->finished.store(true);
    });

    // The user interface stays painted while the work runs; input waits for the
    // progress window, which shows once the work has taken a moment.
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    while (!state->finished.load()) {
        if (!progress && !(flags & kSilent) && clock.elapsed() >= kProgressDelayMs) {
            progress = std::make_unique<QProgressDialog>(owner.data());
            progress->setObjectName(QStringLiteral("FileOperationProgress"));
            progress->setWindowTitle(progressTitle.isEmpty() ? ActionText(kind) : progressTitle);
            progress->setCancelButtonText(tr("取消"));
            progress->setWindowModality(Qt::ApplicationModal);
            // The delay has been measured by the clock above, so Qt must not add its own.
            progress->setMinimumDuration(0);
            // The count can reach the maximum before the worker has finished; closing and
            // resetting are off so that the window stays until then.
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            QObject::connect(progress.get(), &QProgressDialog::canceled, [state] { state->cancel.store(true); });
            progress->show();
        }
        if (progress) {
            progress->setMaximum(std::max(state->total.load(), 1));
            progress->setValue(std::min(state->done.load(), progress->maximum()));
            QString current;
            {
                // Only the copy is made under the lock, so the worker is not held up by the label.
                std::lock_guard lock(state->mutex);
                current = state->current;
            }
            progress->setLabelText(ActionText(kind) + QLatin1Char('\n') + QFileInfo(current).fileName());
            loop.processEvents(QEventLoop::AllEvents, 30);
        } else {
            // Without a modal window to block the others, input could start further actions in the
            // middle of the work. Qt keeps such events for later; a silent run stays in this
            // branch throughout.
            loop.processEvents(QEventLoop::ExcludeUserInputEvents, 30);
        }
        // processEvents returns at once when nothing is pending, so without a pause the loop would
        // keep a processor busy.
        QThread::msleep(5);
    }
    // Must come before the thread object is destroyed, and makes it possible to read the errors
    // below without the lock.
    worker.join();
    // The progress window goes away before the box with the errors opens.
    progress.reset();
    m_workDone = true;

    // Cancelling counts even if the last item was finished by then, and it outranks errors in the
    // return code. Errors met before it are still shown.
    anyAborted = state->cancel.load();
    m_errors = state->errors;
    if (anyAborted)
        m_returnCode = kCancelled;
    else if (!m_errors.isEmpty())
        m_returnCode = 1;
    ShowErrors();
    return m_returnCode == 0;
}
