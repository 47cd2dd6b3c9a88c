#pragma once

#include "platform/MessageTarget.h"
#include "platform/SupersedingWorkers.h"

#include <QImage>
#include <QStringList>

#include <cstdint>

// Makes the small pictures of the composer's list off the UI thread: Request runs one
// worker over the paths given, in their order, and posts msg::kComposerThumbnail for
// each (wparam = the request's number, text = the path, data = the QImage, null when the
// file is not a picture that can be read). A newer Request supersedes the older one,
// which stops at its next file; its owner takes a message only when IsCurrent(wparam),
// so it asks again for what the superseded request had not done.
//
// Owned and called on the UI thread; the destructor supersedes the worker and joins it.
class ComposerThumbnails
{
public:
    static constexpr int kSide = 48;

    explicit ComposerThumbnails(platform::MessageHandle target) : m_target(std::move(target)) { }

    void Request(const QStringList &paths);
    bool IsCurrent(intptr_t number) const { return m_workers.IsCurrent(uint64_t(number)); }

private:
    platform::MessageHandle m_target;
    platform::SupersedingWorkers m_workers;
};
