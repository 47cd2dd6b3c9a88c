#pragma once

#include "imagekit/Picture.h"
#include "platform/MessageTarget.h"
#include "platform/SupersedingWorkers.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// What the loader posts for a picture: a scaled first look or the whole picture.
struct LoadedPicture
{
    enum class Stage { Scaled, Full };
    Stage stage = Stage::Full;
    imagekit::Picture picture; // invalid when the file did not load (Full only)
    int storedBitsPerPixel = 0; // the depth the file's header states, 0 when unknown
};
Q_DECLARE_METATYPE(LoadedPicture)

// Decodes the picture chosen in the file list off the UI thread for the property pane.
// Load runs one worker per file: for a picture larger than kScaledFirstPixels it first
// posts a copy at most kScaledSide on its longer side (a JPEG is decoded at a reduced
// size by the decoder itself, so this takes a fraction of the full decode), then the
// whole picture as LoadImageByExtension gives it. Each comes as msg::kPictureLoaded with
// wparam = the load's number, text = the path and data = the LoadedPicture; a newer Load
// (or Cancel) supersedes the older, which posts nothing more, and its owner takes a
// message only when IsCurrent(wparam).
//
// Owned and called on the UI thread; the destructor supersedes the worker and joins it.
class PictureLoader
{
public:
    static constexpr int64_t kScaledFirstPixels = 4'000'000;
    static constexpr int kScaledSide = 1600;

    explicit PictureLoader(platform::MessageHandle target) : m_target(std::move(target)) { }

    // retired, when given, is a picture the caller is done with (the one shown before):
    // its memory is given back on the worker, since freeing a large picture's pages
    // takes the interface thread a frame or more.
    uint64_t Load(const QString &path, imagekit::Picture retired = {});
    void Cancel() { m_workers.Supersede(); }
    bool IsCurrent(intptr_t number) const { return m_workers.IsCurrent(uint64_t(number)); }

    static LoadedPicture LoadedOf(const platform::Message &message);

private:
    platform::MessageHandle m_target;
    platform::SupersedingWorkers m_workers;
};
