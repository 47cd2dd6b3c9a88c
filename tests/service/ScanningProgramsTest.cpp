// The eSCL scanner as real scanning programs use it: scanimage through sane-airscan
// (a device line in airscan.conf) and through SANE's own escl back end. Skipped where
// those programs are not installed.
#include "ServiceFakes.h"

#include "service/WebService.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

using namespace service;
using namespace servicetest;
using testsupport::MakeTempFolder;
using testsupport::WaitFor;
using testsupport::WriteFile;

namespace {

// The parameter names the SANE back end to scan through. Each run gets its own service, port and
// SANE configuration in a temporary folder, so neither the user's settings nor another run can
// interfere.
class ScanningProgramsTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // Empty when the program is not in the search path. The skip leaves SetUp at once, and the
        // test body does not run.
        m_scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
        if (m_scanimage.isEmpty())
            GTEST_SKIP() << "scanimage is not installed (sane-utils)";
        const QString folder = MakeTempFolder();
        ServiceFiles files{folder + QStringLiteral("/token"), folder + QStringLiteral("/origins"),
                           folder + QStringLiteral("/service.log"), {}};
        // Only the camera is supplied, as scanning needs none of the other three parts.
        m_service = std::make_unique<WebService>(ServiceParts{&m_camera, nullptr, nullptr, nullptr}, files);
        // Port 0 lets the system pick a free one. It is known only after listening, so the
        // configuration that contains the address is written afterwards.
        ASSERT_TRUE(m_service->Listen(0));
        m_config = folder + QStringLiteral("/sane");
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(m_service->Port()) + "/eSCL";
        // Limits SANE to the two back ends under test. Discovery is turned off in the airscan
        // file, so only the configured device is offered.
        ASSERT_TRUE(WriteFile(m_config + QStringLiteral("/dll.conf"), "airscan\nescl\n"));
        // The one line that makes the camera a scanner for SANE programs.
        ASSERT_TRUE(WriteFile(m_config + QStringLiteral("/airscan.conf"),
                              "[devices]\n\"Tervio\" = " + base + ", eSCL\n[options]\ndiscovery = disable\n"));
        // Left empty because Device() gives this back end the full address.
        ASSERT_TRUE(WriteFile(m_config + QStringLiteral("/escl.conf"), ""));
        m_output = folder + QStringLiteral("/scan.png");
    }

    // Runs scanimage with the arguments while the service keeps answering.
    int Scan(const QStringList &arguments, QByteArray *errors)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes SANE read the files written in SetUp instead of the system's own.
        environment.insert(QStringLiteral("SANE_CONFIG_DIR"), m_config);
        process.setProcessEnvironment(environment);
        process.start(m_scanimage, arguments);
        // A blocking waitForFinished would stop this thread's event loop, through which the camera
        // delivers its picture, and scanimage would wait in vain. After a minute it is killed, and
        // the second wait collects it.
        if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            process.kill();
            process.waitForFinished();
        }
        *errors = process.readAllStandardError();
        // A crash or kill gives -1, so it cannot be taken for success.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The airscan name must match the quoted one in airscan.conf, while the other back end takes
    // the service's address directly.
    QString Device() const
    {
        return QLatin1String(GetParam()) == QLatin1String("airscan")
                 ? QStringLiteral("airscan:e0:Tervio")
                 : QStringLiteral("escl:http://127.0.0.1:%1").arg(m_service->Port());
    }

    // Declared before the service, so it is destroyed after the service that holds a pointer to
    // it.
    PageCamera m_camera;
    std::unique_ptr<WebService> m_service;
    QString m_scanimage;
    QString m_config;
    QString m_output;
};

} // namespace

TEST_P(ScanningProgramsTest, ScanimageScansThePageAt150And300Dpi)
{
    struct Row { int dpi; const char *mode; };
    for (const Row &row : {Row{150, "Color"}, Row{300, "Color"}, Row{150, "Gray"}}) {
        SCOPED_TRACE(QStringLiteral("%1 dpi %2").arg(row.dpi).arg(QLatin1String(row.mode)).toStdString());
        // Otherwise a scan that writes nothing could pass with the picture of the row before.
        QFile::remove(m_output);
        QByteArray errors;
        const int exit = Scan({QStringLiteral("-d"), Device(), QStringLiteral("--resolution"), QString::number(row.dpi),
                               QStringLiteral("--mode"), QLatin1String(row.mode), QStringLiteral("--format=png"),
                               QStringLiteral("-o"), m_output},
                              &errors);
        ASSERT_EQ(exit, 0) << errors.toStdString();
        const QImage scan(m_output);
        ASSERT_FALSE(scan.isNull()) << errors.toStdString();
        // The size in three-hundredths of an inch gives the expected pixels: a width of 2480
        // becomes 1240 at 150 dpi.
        const QSize field = m_camera.FieldIn300ths();
        // The whole platen, give or take the rounding of millimetres, the right way up.
        EXPECT_NEAR(scan.width(), field.width() * row.dpi / 300, 3 * row.dpi / 100);
        // The tolerance is three hundredths of an inch, in whole pixels: 4 at 150 dpi and 9 at
        // 300.
        EXPECT_NEAR(scan.height(), field.height() * row.dpi / 300, 3 * row.dpi / 100);
        // The page has a black block over its left half and top third, and this point lies in the
        // middle of it. The next two points, to the right and near the bottom, must be white, so a
        // mirrored or upside-down scan fails.
        EXPECT_LT(qGray(scan.pixel(scan.width() / 4, scan.height() / 6)), 64);
        EXPECT_GT(qGray(scan.pixel(scan.width() * 3 / 4, scan.height() / 6)), 192);
        EXPECT_GT(qGray(scan.pixel(scan.width() / 4, scan.height() * 5 / 6)), 192);
        // The camera itself must have been asked for this resolution and colour; a picture scaled
        // or greyed afterwards would not do.
        EXPECT_EQ(m_camera.lastOptions.dpi, row.dpi);
        EXPECT_EQ(m_camera.lastOptions.colour == CaptureOptions::Colour::Grey, QLatin1String(row.mode) == QLatin1String("Gray"));
        // TERVIO_KEEP_SCANS names a folder to keep the scans in, for a person to look at.
        const QString keep = qEnvironmentVariable("TERVIO_KEEP_SCANS");
        // QFile::copy does not overwrite, so a scan kept earlier under the same name stays.
        if (!keep.isEmpty())
            QFile::copy(m_output, QStringLiteral("%1/%2-%3-%4.png").arg(keep, QLatin1String(GetParam())).arg(row.dpi).arg(QLatin1String(row.mode)));
    }
}

// Names each run after its back end instead of a number.
INSTANTIATE_TEST_SUITE_P(Backends, ScanningProgramsTest, ::testing::Values("airscan", "escl"),
                         [](const auto &info) { return std::string(info.param); });
