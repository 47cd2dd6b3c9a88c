#include "CaptureSession.h"

#include "CaptureFileWriter.h"
#include "CaptureNaming.h"
#include "camera/CameraEngine.h"
#include "camera/ResolutionScale.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <deque>
#include <optional>

namespace {

// The constants every photograph hands the engine (the second is the DPI it records).
constexpr int kReserved0 = 0;
constexpr int kReserved200 = 200;

bool IsPicture(const TvImage *image)
{
    return image && image->pixels && image->width > 0 && image->height > 0;
}

// The size a picture is resampled to for the chosen camera resolution: the factors
// between the chosen and the camera's size at the moment of the photograph (exchanged
// when the view was a quarter turn off), applied to the picture's own size.
QSize TargetSize(const QSize &chosen, const QSize &frame, bool quarterTurned, const QSize &picture)
{
    if (chosen.isEmpty())
        return picture;
    const std::optional<ScaleFactors> scale = ResolutionScale(chosen, frame, quarterTurned);
    if (!scale)
        return picture;
    return QSize(int(float(picture.width()) * scale->x), int(float(picture.height()) * scale->y));
}

// A picture over a developed shot's rows, made where it stays.
struct ShotPicture
{
    explicit ShotPicture(const TvImage &image)
        : picture(imagekit::Picture::Borrow(image.pixels, image.width, image.height, image.stride, image.channels,
                                            image.dpi_x, image.dpi_y))
    {
    }
    imagekit::Picture picture;
};

// The picture scaled to the thumbnail square, width and height apart, the nearest pixel
// taken. A picture over the same rows shares them for the call (a copy of a borrowing
// picture would copy them all); the result holds only its own small pixels.
imagekit::Picture Thumbnail(const imagekit::Picture &picture)
{
    imagekit::Picture scaled(picture.View(), picture.DpiX(), picture.DpiY());
    if (!scaled.Resample(
            PhotographOutcome::kThumbnailSize, PhotographOutcome::kThumbnailSize, imagekit::ResampleMode::Nearest))
        return {};
    return scaled;
}

} // namespace

QString CaptureFailureText(CaptureFailure failure)
{
    switch (failure) {
    case CaptureFailure::None:
        return QString();
    case CaptureFailure::NoPicture:
        return QCoreApplication::translate("CaptureSession", "没有拍到照片：摄像头没有画面");
    case CaptureFailure::DiskFull:
        return QCoreApplication::translate("CaptureSession", "照片没有保存：磁盘已满");
    case CaptureFailure::FolderMissing:
        return QCoreApplication::translate("CaptureSession", "照片没有保存：保存文件夹不存在");
    case CaptureFailure::NoPermission:
        return QCoreApplication::translate("CaptureSession", "照片没有保存：没有写入保存文件夹的权限");
    case CaptureFailure::NoFreeName:
        return QCoreApplication::translate("CaptureSession", "照片没有保存：没有可用的文件名");
    case CaptureFailure::CannotWrite:
        break;
    }
    return QCoreApplication::translate("CaptureSession", "照片没有保存：文件无法写入");
}

CaptureSession::CaptureSession(settings::CIniFile &settings, const CameraEngine &engine, QObject *parent)
    : QObject(parent), m_settings(settings), m_engine(engine)
{
    m_worker = std::thread([this] { Run(); });
}

CaptureSession::~CaptureSession()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    // The photographs already clicked are still saved; their results go nowhere.
    m_worker.join();
    int counter;
    {
        std::lock_guard lock(m_mutex);
        counter = m_counter;
    }
    if (m_pending > 0)
        m_settings.WriteInt(settings::kPictureIndex, counter);
}

void CaptureSession::SetBeforeCommit(std::function<void(const QString &)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeCommit = std::move(hook);
}

quint64 CaptureSession::Photograph(bool twoFaces)
{
    Job job;
    job.id = m_nextId++;
    job.options = m_options;
    job.kind = twoFaces ? Kind::TwoFaces : m_options.bookMode ? Kind::Book : Kind::OneFace;
    job.device = m_device;
    job.time = QDateTime::currentDateTime();
    job.useShots = m_engine.HasTakeShot() && m_engine.HasDevelopShot() && m_engine.HasShotPictureAt()
        && m_engine.HasReleaseShot();
    if (job.useShots) {
        // The frame of the click, handed over at once; without one yet, the worker waits.
        job.shot = m_engine.TakeShot(job.device, 0);
    } else {
        TakeWithoutShots(job);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_pending == 0) {
            // Idle: the store is the authority.
            m_counter = m_settings.ReadInt(settings::kPictureIndex, 0);
            m_writtenCounter = m_counter;
        }
        m_jobs.push_back(std::move(job));
        ++m_inFlight;
    }
    m_wake.notify_one();
    ++m_pending;
    emit PendingChanged(m_pending);
    return m_nextId - 1;
}

void CaptureSession::TakeWithoutShots(Job &job)
{
    // The engine's own photograph, on this thread as its interface asks; its pictures are
    // copied, since the engine reuses them at its next capture.
    const CaptureOptions &o = job.options;
    const int removeBackground = o.removeBackground ? 1 : 0;
    std::vector<const TvImage *> images;
    if (job.kind == Kind::Book && m_engine.HasGetImagePagesFromCam()) {
        const int count = m_engine.GetImagePagesFromCam(
            job.device, o.colourMode, kReserved0, kReserved200, o.quality, removeBackground);
        for (int i = 0; i < count && i < 2; ++i)
            images.push_back(m_engine.GetImagePageAt(job.device, i));
    } else if (job.kind == Kind::TwoFaces) {
        images.push_back(
            m_engine.GetImageFromCamD(job.device, o.colourMode, kReserved0, kReserved200, o.quality, removeBackground));
    } else {
        images.push_back(
            m_engine.GetImageFromCam(job.device, o.colourMode, kReserved0, kReserved200, o.quality, removeBackground));
    }
    for (const TvImage *image : images) {
        if (!IsPicture(image)) {
            job.pictures.clear();
            return;
        }
        job.pictures.push_back(imagekit::Picture::FromPixels(
            image->pixels, image->width, image->height, image->stride, image->channels, image->dpi_x, image->dpi_y));
    }
    if (!o.resolution.isEmpty()) {
        job.frameSize
            = QSize(m_engine.GetCurtResolutionWidth(job.device), m_engine.GetCurtResolutionHeight(job.device));
        job.quarterTurned = m_engine.VideoIsBian(job.device) != 0;
    }
}

void CaptureSession::WaitForIdle()
{
    // What the worker hands this thread meanwhile (counters, results) is taken as it
    // comes, as the event loop would.
    constexpr auto kLook = std::chrono::milliseconds(1);
    while (m_pending > 0) {
        QCoreApplication::sendPostedEvents(this);
        std::unique_lock lock(m_mutex);
        if (m_inFlight == 0) {
            lock.unlock();
            QCoreApplication::sendPostedEvents(this);
            continue;
        }
        m_idle.wait_for(lock, kLook);
    }
}

QString CaptureSession::StartRecording()
{
    const CaptureOptions &o = m_options;
    if (o.recordFolder.isEmpty())
        return QString();
    // A name is claimed by the engine as it creates the file; one taken meanwhile moves
    // the counter on to the next free name.
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const CaptureName name
            = MakeCaptureName(m_settings, o.namingMethod, settings::kRecordIndex, o.recordFolder, o.recordingExtension);
        if (name.path.isEmpty())
            return QString();
        if (m_engine.StartRecord(m_device, name.path.toUtf8().constData(), 0, o.recordingSizeIndex))
            return name.path;
        if (!QFileInfo::exists(name.path))
            return QString(); // refused for another reason: no camera, a bad format
    }
    return QString();
}

CaptureSession::Name CaptureSession::ReserveName(const Job &job)
{
    std::lock_guard lock(m_mutex);
    const CaptureName name = NextFreeCaptureName(
        m_counter, job.options.namingMethod, job.options.pictureFolder, job.options.pictureExtension, job.time);
    m_counter = name.nextCounter;
    return Name {name.path, name.nextCounter};
}

void CaptureSession::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // closing, and every photograph clicked is saved
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        int counterAfter = 0;
        PhotographOutcome outcome;
        try {
            outcome = Develop(job, counterAfter);
        } catch (...) {
            // Out of memory making or encoding a picture: this photograph is not saved,
            // the program and the next photographs go on.
            outcome = PhotographOutcome {};
            outcome.failure = CaptureFailure::CannotWrite;
            std::lock_guard lock(m_mutex);
            counterAfter = m_counter;
        }
        outcome.id = job.id;
        if (job.shot)
            m_engine.ReleaseShot(job.shot);
        // Handed to the owner's thread by value; dropped there if the session is gone.
        QMetaObject::invokeMethod(
            this,
            [this, outcome = std::move(outcome), counterAfter]() mutable { Deliver(std::move(outcome), counterAfter); },
            Qt::QueuedConnection);
        {
            std::lock_guard lock(m_mutex);
            --m_inFlight;
        }
        m_idle.notify_all();
    }
}

PhotographOutcome CaptureSession::Develop(Job &job, int &counterAfter)
{
    PhotographOutcome outcome;
    outcome.id = job.id;
    const CaptureOptions &o = job.options;
    // The number is used whatever becomes of the photograph; the owner's thread puts it
    // in the store while the picture is made here.
    const Name first = ReserveName(job);
    counterAfter = first.counter;
    QMetaObject::invokeMethod(
        this, [this, counter = first.counter] { WriteCounter(counter); }, Qt::QueuedConnection);

    // The pictures to save: over the shot's own rows (made in place, since moving a
    // picture that borrows its rows would copy them all), or the ones taken at the click.
    std::deque<ShotPicture> borrowed;
    std::vector<imagekit::Picture *> pictures;
    if (job.useShots) {
        if (!job.shot)
            job.shot = m_engine.TakeShot(job.device, kFirstFrameWaitMs);
        const int kind = job.kind == Kind::Book ? TV_SHOT_BOOK
            : job.kind == Kind::TwoFaces        ? TV_SHOT_TWO_FACES
                                                : TV_SHOT_ONE_FACE;
        const int count = job.shot
            ? m_engine.DevelopShot(job.shot, kind, o.colourMode, kReserved200, o.quality, o.removeBackground ? 1 : 0)
            : 0;
        int width = 0, height = 0, turned = 0;
        if (count > 0 && m_engine.HasShotFrameSize() && m_engine.ShotFrameSize(job.shot, &width, &height, &turned)) {
            job.frameSize = QSize(width, height);
            job.quarterTurned = turned != 0;
        }
        for (int i = 0; i < count && i < 2; ++i) {
            const TvImage *image = m_engine.ShotPictureAt(job.shot, i);
            if (!IsPicture(image)) {
                pictures.clear();
                break;
            }
            // Borrowed: the shot keeps its pixels until it is released, after the save.
            pictures.push_back(&borrowed.emplace_back(*image).picture);
        }
    } else {
        for (imagekit::Picture &picture : job.pictures)
            pictures.push_back(&picture);
    }
    if (pictures.empty() || !pictures[0]->IsValid()) {
        outcome.failure = CaptureFailure::NoPicture;
        return outcome;
    }
    // No folder given: nothing is written anywhere (least of all in the root folder).
    if (o.pictureFolder.isEmpty()) {
        outcome.failure = CaptureFailure::FolderMissing;
        return outcome;
    }

    std::function<void(const QString &)> beforeCommit;
    {
        std::lock_guard lock(m_mutex);
        beforeCommit = m_beforeCommit;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        imagekit::Picture &picture = *pictures[i];
        const QSize size(picture.Width(), picture.Height());
        const QSize target = TargetSize(o.resolution, job.frameSize, job.quarterTurned, size);
        if (target != size && !target.isEmpty())
            picture.Resample(target.width(), target.height(), imagekit::ResampleMode::Nearest);
        picture.SetDpi(o.dpi, o.dpi);
        picture.SetJpegQuality(o.quality);
        // The next page takes the next name.
        const QString path = i == 0 ? first.path : ReserveName(job).path;
        const CommittedFile file = CommitPhotograph(
            picture, path, [&] { return ReserveName(job).path; }, beforeCommit);
        {
            std::lock_guard lock(m_mutex);
            counterAfter = m_counter;
        }
        if (file.failure != CaptureFailure::None) {
            outcome.failure = file.failure;
            break;
        }
        outcome.paths << file.path;
        outcome.thumbnails.push_back(Thumbnail(picture)); // small, and no longer the shot's pixels
    }
    return outcome;
}

void CaptureSession::WriteCounter(int counter)
{
    if (counter == m_writtenCounter)
        return;
    m_settings.WriteInt(settings::kPictureIndex, counter);
    m_writtenCounter = counter;
}

void CaptureSession::Deliver(PhotographOutcome outcome, int counterAfter)
{
    // The counter is in the store before anything is reported.
    WriteCounter(counterAfter);
    --m_pending;
    emit PhotographDone(outcome);
    emit PendingChanged(m_pending);
}
