#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>

// One file operation the user asked for (move, copy, delete, rename), filled in by the
// caller and carried out by Run: it asks before deleting, works on a worker thread while
// the user interface stays painted, shows a progress window with a cancel button when
// the work takes longer than a moment, and tells the user what failed.
//
// Deleting with kAllowUndo puts the items into the desktop's trash (FreedesktopTrash);
// without it they are removed for good. Copies and moves never overwrite: an item whose
// name is taken in the destination arrives as "name (2).ext". A folder is never copied
// or moved into itself, and symbolic links are carried as links, never followed.
//
// Made and run on the UI thread; Run returns when the work is over (the worker is
// joined before it returns).
class CFileOperation
{
    Q_DECLARE_TR_FUNCTIONS(CFileOperation)

public:
    enum Kind { kMove = 1, kCopy = 2, kDelete = 3, kRename = 4 };
    static constexpr uint16_t kMultiDestFiles = 0x1;  // one destination per source
    static constexpr uint16_t kSilent = 0x4;          // no progress window
    static constexpr uint16_t kNoConfirmation = 0x10; // no question before deleting
    static constexpr uint16_t kAllowUndo = 0x40;      // deleted items go to the trash
    static constexpr uint16_t kNoConfirmMkdir = 0x200; // a missing destination folder is made
    static constexpr uint16_t kNoErrorUi = 0x400;     // failures are not shown

    // The request, in the order the caller fills it in.
    bool configured = false;
    QStringList sources;
    QStringList destinations;
    QPointer<QWidget> owner; // parent of the question, progress and error windows
    int kind = 0;
    uint16_t flags = 0;
    QString progressTitle;
    // Result: the user cancelled the question or the work.
    bool anyAborted = false;

    // Carries the operation out. True when it started and everything succeeded.
    bool Run();

    bool Started() const { return m_started; }
    // The work itself ran (the question, if any, was answered yes), so files may have changed.
    bool WorkDone() const { return m_workDone; }
    int ReturnCode() const { return m_returnCode; }
    // What failed, one line per item.
    const QStringList &Errors() const { return m_errors; }

    // How long the work may take before the progress window shows.
    static constexpr int kProgressDelayMs = 400;
    // The return code of a cancelled operation.
    static constexpr int kCancelled = 1223;

private:
    bool IsValid() const;
    bool Confirm() const;
    void ShowErrors() const;

    bool m_started = false;
    bool m_workDone = false;
    int m_returnCode = 0;
    QStringList m_errors;
};
