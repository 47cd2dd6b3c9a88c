/*
 * Decodes a picture on a worker and posts the result as messages carrying the load's number and
 * path. A picture above the pixel limit can arrive twice, scaled and then whole; stillWanted is
 * asked before each post, so a superseded load goes quiet.
 */
#include "viewer/PictureLoader.h"

#include "core/PictureHeader.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/ScaledLoad.h"
#include "platform/Messages.h"

#include <QFile>
#include <QVariant>

#include <optional>

namespace {

bool Post(const platform::MessageHandle &target, uint64_t number, const QString &path, LoadedPicture loaded)
{
    platform::Message message;
    message.id = msg::kPictureLoaded;
    message.wparam = intptr_t(number);
    message.text = path;
    message.data = QVariant::fromValue(std::move(loaded));
    return target.Post(message);
}

} // namespace

uint64_t PictureLoader::Load(const QString &path, imagekit::Picture retired)
{
    return m_workers.Start([path, target = m_target, retired = std::move(retired)](
                               uint64_t number, const std::function<bool()> &stillWanted) mutable {
        // The retired picture is released here, on the worker and before decoding, so this load
        // does not hold it beside the new one.
        retired.Clear();
        const std::optional<core::PictureHeader> header
            = core::PictureHeader::Read(QFile::encodeName(path).toStdString());
        const int stored = header ? header->bitsPerPixel : 0;
        // Widened to 64 bits before multiplying, since width times height can exceed an int.
        if (header && int64_t(header->width) * header->height > kScaledFirstPixels) {
            LoadedPicture first;
            first.stage = LoadedPicture::Stage::Scaled;
            first.storedBitsPerPixel = stored;
            const QImage scaled = imagekit::LoadScaledPicture(path, kScaledSide);
            if (!scaled.isNull() && stillWanted()) {
                first.picture = imagekit::Picture(scaled);
                if (!Post(target, number, path, std::move(first)))
                    return;
            }
        }
        // Asked again here because the full decode is the costly step.
        if (!stillWanted())
            return;
        LoadedPicture whole;
        whole.storedBitsPerPixel = stored;
        // The result is not tested: a failed decode is posted too, so the receiver still gets an
        // answer.
        imagekit::LoadImageByExtension(path, whole.picture);
        if (stillWanted())
            Post(target, number, path, std::move(whole));
    });
}

LoadedPicture PictureLoader::LoadedOf(const platform::Message &message)
{
    return message.data.value<LoadedPicture>();
}
