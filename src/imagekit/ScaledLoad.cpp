#include "imagekit/ScaledLoad.h"

#include "core/JpegCodec.h"
#include "core/PictureHeader.h"
#include "core/PictureOrientation.h"
#include "imagekit/CoreImage.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace imagekit {

namespace {

// The largest JPEG the reduced decode takes on, as the full decode does.
constexpr int64_t kMaxJpegPixels = int64_t(core::PictureHeader::kMaxSide) * 20000;

QImage ScaledDown(const QImage &image, int maxSide)
{
    if (image.isNull() || std::max(image.width(), image.height()) <= maxSide)
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ReducedJpeg(const QString &path, int maxSide)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    int width = 0, height = 0;
    if (!core::ReadJpegSize(data, size_t(bytes.size()), width, height) || width <= 0 || height <= 0)
        return {};
    // The largest reduction that still leaves at least maxSide on the longer side.
    int denom = 1;
    while (denom < 8 && std::max(width, height) / (denom * 2) >= maxSide)
        denom *= 2;
    QImage decoded;
    const bool ok = core::DecodeJpegRgbScaled(
        data, size_t(bytes.size()), denom, kMaxJpegPixels, [&decoded](int w, int h, size_t &stride) -> uint8_t * {
            decoded = QImage(w, h, QImage::Format_RGB888);
            if (decoded.isNull())
                return nullptr;
            stride = size_t(decoded.bytesPerLine());
            return decoded.bits();
        });
    if (!ok)
        return {};
    // Shown upright, as the whole picture that may replace it is.
    const core::Orientation orientation = core::JpegOrientation(data, size_t(bytes.size()));
    if (orientation != core::Orientation::Upright) {
        const core::PixelView stored {decoded.constBits(), decoded.width(), decoded.height(),
                                      size_t(decoded.bytesPerLine()), core::PixelFormat::Rgb888};
        core::PixelBuffer upright = core::Oriented(stored, core::kDefaultDpi, core::kDefaultDpi, orientation);
        if (upright.IsNull())
            return {};
        decoded = AdoptBuffer(std::move(upright));
    }
    return ScaledDown(decoded, maxSide);
}

} // namespace

QImage LoadScaledPicture(const QString &path, int maxSide)
{
    if (maxSide <= 0 || !QFileInfo(path).isFile())
        return {};
    if (ImageTypeOfPath(path) == core::ImageType::Jpeg) {
        QImage reduced = ReducedJpeg(path, maxSide);
        if (!reduced.isNull())
            return reduced;
        // Not a JPEG inside after all, or one the reduced decode cannot take.
    }
    Picture picture;
    if (!LoadImageByExtension(path, picture))
        return {};
    return ScaledDown(picture.View(), maxSide);
}

} // namespace imagekit
