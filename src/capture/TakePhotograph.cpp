#include "TakePhotograph.h"

#include "CaptureNaming.h"
#include "camera/CameraEngine.h"
#include "camera/ResolutionScale.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/Messages.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"

#include <QSize>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

QSize CaptureTargetSize(const CameraEngine &engine, TvDevice device, int chosenIndex, int width, int height)
{
    if (chosenIndex < 0 || chosenIndex >= engine.GetResolutionNum(device))
        return QSize(width, height);
    const QSize chosen(engine.GetResolutionIndexWidth(device, chosenIndex), engine.GetResolutionIndexHeight(device, chosenIndex));
    const QSize current(engine.GetCurtResolutionWidth(device), engine.GetCurtResolutionHeight(device));
    const std::optional<ScaleFactors> scale = ResolutionScale(chosen, current, engine.VideoIsBian(device) != 0);
    if (!scale)
        return QSize(width, height);
    return QSize(int(float(width) * scale->x), int(float(height) * scale->y));
}

namespace {

// Writes the next picture counter back to the settings file on a thread of its own,
// and is waited for by Wait() or the destructor, whichever comes first. The write
// replaces the file and waits until it is on the disk, which takes as long as a good
// part of the encoding; done meanwhile, it costs the photograph nothing. The settings
// store is touched by that thread alone until it is waited for: the photograph reads
// nothing from it after its name is chosen. Where no thread can be started, the write
// is made at once.
class CounterWriteBack
{
public:
    CounterWriteBack(settings::CIniFile &settings, const QString &key, int value)
    {
        try {
            m_writer = std::thread([&settings, key, value] { settings.WriteInt(key, value); });
        } catch (const std::system_error &) {
            settings.WriteInt(key, value);
        }
    }
    ~CounterWriteBack() { Wait(); }
    CounterWriteBack(const CounterWriteBack &) = delete;
    CounterWriteBack &operator=(const CounterWriteBack &) = delete;

    void Wait()
    {
        if (m_writer.joinable())
            m_writer.join();
    }

private:
    std::thread m_writer;
};

// One picture of the engine saved under path: resampled, DPI and quality set, saved by
// the extension's type, and handed to the strip once the counter is in the settings
// file. False when the save failed.
bool SavePicture(CaptureContext &context, const CaptureParameters &parameters, const TvImage &image, const QString &path,
                 CounterWriteBack &counter)
{
    // The engine keeps its picture, valid until its next capture. Grey and colour frames
    // are borrowed instead of copied: resampling detaches into our own pixels, and the
    // common case of saving the frame as it is costs no copy of a large frame. A receiver
    // that keeps the picture keeps a copy with pixels of its own.
    imagekit::Picture picture = imagekit::Picture::Borrow(image.pixels, image.width, image.height, image.stride,
                                                          image.channels, image.dpi_x, image.dpi_y);
    if (!picture.IsValid())
        return false;
    const QSize target = CaptureTargetSize(context.Engine(), context.device, parameters.resolutionIndex,
                                           picture.Width(), picture.Height());
    if (target != QSize(picture.Width(), picture.Height()))
        picture.Resample(target.width(), target.height(), imagekit::ResampleMode::Nearest);

    picture.SetDpi(parameters.dpi, parameters.dpi);
    picture.SetJpegQuality(parameters.quality);
    const bool saved = !path.isEmpty() && picture.Save(path, imagekit::ImageTypeOfPath(path));
    counter.Wait();
    if (context.addPicture)
        context.addPicture(path, picture);
    return saved;
}

bool IsPicture(const TvImage *image)
{
    return image && image->pixels && image->width > 0 && image->height > 0;
}

} // namespace

PhotographResult TakePhotograph(CaptureContext &context, bool twoFaces)
{
    PhotographResult result;
    const CaptureParameters parameters = context.Parameters();
    const CaptureName name = ChooseCaptureName(context.Settings(), context.namingMethod, settings::kPictureIndex,
                                               context.pictureFolder, parameters.pictureExtension);
    result.path = name.path;
    // The counter is written back whatever becomes of the photograph, and is in the
    // file before anything is reported.
    CounterWriteBack counter(context.Settings(), settings::kPictureIndex, name.nextCounter);

    context.lastColourMode = parameters.colourMode;
    context.lastQuality = parameters.quality;

    const CameraEngine &engine = context.Engine();
    const int removeBackground = parameters.removeBackground ? 1 : 0;
    // Book mode: an open book gives its left and right page, saved one after the other.
    std::vector<const TvImage *> images;
    if (!twoFaces && parameters.bookMode && engine.HasGetImagePagesFromCam()) {
        const int count =
            engine.GetImagePagesFromCam(context.device, parameters.colourMode, 0, 200, parameters.quality, removeBackground);
        for (int i = 0; i < count && i < 2; ++i)
            images.push_back(engine.GetImagePageAt(context.device, i));
    } else {
        images.push_back(twoFaces ? engine.GetImageFromCamD(context.device, parameters.colourMode, 0, 200,
                                                            parameters.quality, removeBackground)
                                  : engine.GetImageFromCam(context.device, parameters.colourMode, 0, 200,
                                                           parameters.quality, removeBackground));
    }
    if (images.empty() || !std::all_of(images.begin(), images.end(), IsPicture))
        return result;
    result.captured = true;

    result.saved = SavePicture(context, parameters, *images[0], result.path, counter);
    result.paths.push_back(result.path);
    for (size_t i = 1; i < images.size(); ++i) {
        // The next page takes the next name, once the first counter is in the file.
        counter.Wait();
        const QString path = MakeCaptureName(context.Settings(), context.namingMethod, settings::kPictureIndex,
                                             context.pictureFolder, parameters.pictureExtension)
                                 .path;
        result.saved = SavePicture(context, parameters, *images[i], path, counter) && result.saved;
        result.paths.push_back(path);
    }
    context.mainWindow.Post(msg::kCommand, msg::kCommandPictureSaved);
    return result;
}

QString RecordingPath(CaptureContext &context)
{
    const CaptureParameters parameters = context.Parameters();
    return MakeCaptureName(context.Settings(), context.namingMethod, settings::kRecordIndex, context.recordFolder,
                           parameters.recordingExtension)
        .path;
}
