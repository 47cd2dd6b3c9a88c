// The web service's camera over the program's capture session and the stand-in camera
// engine, without any window: a client's photograph stays in memory, never in the save
// folder; the capture window and a client never photograph at the same time; the own
// device is opened only while a client needs it; preview frames arrive as JPEG files.
#include "service/SessionCamera.h"

#include "../capture/TestEngineControl.h"
#include "settings/CIniFile.h"
#include "settings/SettingsKeys.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <optional>

using service::CaptureOutcome;
using service::SessionCamera;
using testsupport::MakeTempFolder;
using testsupport::WaitFor;

namespace {

class SessionCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(control.Bind());
        window.pictureExtension = QStringLiteral("jpg");
        window.colourMode = 2;
        window.quality = 75;
        window.dpi = 200;
        window.namingMethod = 2;
        window.pictureFolder = folder + QStringLiteral("/Picture");
        QDir().mkpath(window.pictureFolder);
        session.SetOptions(window);
        camera.emplace(session, control.engine, work);
    }
    void TearDown() override
    {
        camera.reset();
        session.WaitForIdle();
    }

    // One client photograph, waited for.
    CaptureOutcome Take(const service::CaptureOptions &options)
    {
        std::optional<CaptureOutcome> result;
        camera->TakePhotograph(options, [&](const CaptureOutcome &outcome) { result = outcome; });
        EXPECT_TRUE(WaitFor([&] { return result.has_value(); }));
        return result.value_or(CaptureOutcome {});
    }
    QStringList Files(const QString &dir) const { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

    QString folder = MakeTempFolder(QStringLiteral("session-camera"));
    QString work = folder + QStringLiteral("/private/service-pictures");
    settings::CIniFile ini {folder + QStringLiteral("/QLTX.ini")};
    TestEngineControl control;
    CaptureOptions window;
    CaptureSession session {ini, control.engine};
    std::optional<SessionCamera> camera;
};

TEST_F(SessionCameraTest, AClientsPhotographIsKeptInMemoryWithItsOptionsAndNothingIsSaved)
{
    struct Row
    {
        const char *name;
        QByteArray format;
        QByteArray mime;
        int dpi;
        service::CaptureOptions::Colour colour;
        int colourMode;
    };
    const Row rows[] = {
        {"jpeg in colour", "jpeg", "image/jpeg", 300, service::CaptureOptions::Colour::Colour, 2},
        {"png in grey", "png", "image/png", 150, service::CaptureOptions::Colour::Grey, 1},
        {"jpeg in black and white", "jpeg", "image/jpeg", 100, service::CaptureOptions::Colour::BlackWhite, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        service::CaptureOptions options;
        options.format = row.format;
        options.dpi = row.dpi;
        options.colour = row.colour;
        options.quality = 60 + row.dpi / 10;
        const CaptureOutcome outcome = Take(options);
        ASSERT_TRUE(outcome.ok) << outcome.failure.code.toStdString();
        ASSERT_EQ(outcome.pictures.size(), 1);
        const service::ServicePicture &picture = outcome.pictures[0];
        EXPECT_EQ(picture.mimeType, row.mime);
        EXPECT_EQ(picture.dpi, row.dpi);
        const QImage image = QImage::fromData(picture.bytes);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(picture.size, image.size());
        EXPECT_EQ(image.size(), QSize(800, 600));
        // The colour mode and quality reached the engine.
        auto lastCall = reinterpret_cast<int (*)(int *)>(control.engine.Library().Symbol("TestEngine_LastCall"));
        ASSERT_TRUE(lastCall);
        int args[7] = {};
        lastCall(args);
        EXPECT_EQ(args[1], row.colourMode);
        EXPECT_EQ(args[4], options.quality);
        EXPECT_TRUE(Files(window.pictureFolder).isEmpty()) << "nothing in the save folder";
        EXPECT_TRUE(Files(work).isEmpty()) << "nothing left in the work folder";
    }
    // The window's own options are as it set them.
    EXPECT_EQ(session.Options().pictureFolder, window.pictureFolder);
    EXPECT_EQ(session.Options().pictureExtension, window.pictureExtension);
    EXPECT_EQ(session.Options().dpi, window.dpi);
}

TEST_F(SessionCameraTest, TheWindowAndAClientNeverPhotographAtOnce)
{
    // The capture window has the camera and a photograph on its way: the client is
    // answered busy at once, and the window's photograph is the window's.
    session.SetDevice(control.engine.CreateVideoDevice(0, 0, nullptr));
    camera->SetWindowHasCamera(true);
    std::vector<quint64> windowDone;
    QObject::connect(&session, &CaptureSession::PhotographDone,
                     [&](const PhotographOutcome &outcome) { windowDone.push_back(outcome.id); });
    const quint64 windowId = session.Photograph(false);
    EXPECT_TRUE(camera->Busy());
    std::optional<CaptureOutcome> answer;
    camera->TakePhotograph({}, [&](const CaptureOutcome &outcome) { answer = outcome; });
    ASSERT_TRUE(answer.has_value()) << "answered at once";
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->failure.code, QStringLiteral("busy"));
    session.WaitForIdle();
    EXPECT_EQ(windowDone, std::vector<quint64> {windowId});
    EXPECT_EQ(Files(window.pictureFolder).size(), 1);
    EXPECT_FALSE(camera->Busy());

    // A client's photograph through the window's camera; the window is told busy
    // meanwhile (its session has one on the way), and its device is left open.
    control.TakeLog();
    bool busySeen = false;
    QObject::connect(camera.operator->(), &service::ServiceCamera::busyChanged, [&](bool busy) { busySeen |= busy; });
    const CaptureOutcome outcome = Take({});
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(control.TakeCalls({QStringLiteral("CreateVideoDevice"), QStringLiteral("CloseVideoDevice")}).isEmpty());
    EXPECT_EQ(Files(window.pictureFolder).size(), 1) << "the client's picture is not in the save folder";
}

TEST_F(SessionCameraTest, TheOwnDeviceIsOpenOnlyWhileAClientNeedsIt)
{
    control.TakeLog();
    const QStringList deviceCalls {QStringLiteral("CreateVideoDevice"), QStringLiteral("CloseVideoDevice")};
    EXPECT_TRUE(Take({}).ok);
    EXPECT_EQ(control.TakeCalls(deviceCalls).size(), 2) << "opened for the photograph, closed after";
    EXPECT_EQ(session.Device(), 0);

    // Preview frames become JPEG files while someone watches.
    QList<QByteArray> frames;
    QObject::connect(camera.operator->(), &service::ServiceCamera::previewFrame,
                     [&](const QByteArray &jpeg) { frames << jpeg; });
    camera->SetPreviewWanted(true);
    EXPECT_EQ(control.TakeCalls(deviceCalls).size(), 1);
    control.present(320, 240, 200);
    ASSERT_TRUE(WaitFor([&] { return !frames.isEmpty(); }));
    const QImage frame = QImage::fromData(frames.last(), "JPEG");
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_NEAR(qGray(frame.pixel(10, 10)), 200, 4);

    // The capture window takes the camera: the own device is closed, and opened again
    // once the window closes while the preview is still watched.
    camera->SetWindowHasCamera(true);
    EXPECT_EQ(control.TakeCalls(deviceCalls), QStringList {QStringLiteral("CloseVideoDevice 1")});
    camera->SetWindowHasCamera(false);
    EXPECT_EQ(control.TakeCalls(deviceCalls).size(), 1);
    camera->SetPreviewWanted(false);
    EXPECT_EQ(control.TakeCalls(deviceCalls).size(), 1);

    // Once the engine is going, no device is opened again and photographs are refused.
    camera->Shutdown();
    EXPECT_FALSE(camera->Present());
    const CaptureOutcome refused = Take({});
    EXPECT_EQ(refused.failure.code, QStringLiteral("no-camera"));
    EXPECT_TRUE(control.TakeCalls(deviceCalls).isEmpty());
}

TEST_F(SessionCameraTest, NoCameraAndNoPictureAreToldAndLeaveNoFile)
{
    // No picture from the camera.
    control.configure(800, 600, 3, 800, 600, 0, 1);
    const CaptureOutcome outcome = Take({});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure.code, QStringLiteral("no-picture"));
    EXPECT_TRUE(outcome.pictures.isEmpty());
    EXPECT_TRUE(Files(work).isEmpty());
    EXPECT_TRUE(Files(window.pictureFolder).isEmpty());
    control.configure(800, 600, 3, 800, 600, 0, 0);
    // The engine unbound: no camera.
    camera.reset();
    control.engine.Unbind();
    camera.emplace(session, control.engine, work);
    EXPECT_FALSE(camera->Present());
    EXPECT_EQ(Take({}).failure.code, QStringLiteral("no-camera"));
}

} // namespace
