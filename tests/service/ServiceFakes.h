#pragma once

// Stand-ins for the program's camera, card reader, documents and consent windows, and a
// raw HTTP client that sends exactly the bytes a test writes.
#include "service/ServiceBackends.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include <functional>
#include <optional>

namespace servicetest {

// A camera whose photographs are made up. With holdCaptures the completion waits until
// the test calls Complete, as a real capture does while the shutter works.
class FakeCamera : public service::ServiceCamera
{
    Q_OBJECT
public:
    bool present = true;
    bool busy = false;
    bool holdCaptures = false;
    bool previewWanted = false;
    int captures = 0;
    service::CaptureOptions lastOptions;
    std::optional<service::CaptureOutcome> answer; // what to deliver instead of a picture
    QList<CaptureDone> held;

    bool Present() const override { return present; }
    bool Busy() const override { return busy; }
    QSize FieldIn300ths() const override { return QSize(2480, 3508); }
    void TakePhotograph(const service::CaptureOptions &options, CaptureDone done) override;
    void SetPreviewWanted(bool wanted) override { previewWanted = wanted; }

    // Delivers the held photographs.
    void Complete();
    // The picture a photograph with these options gives.
    static service::ServicePicture PictureFor(const service::CaptureOptions &options, int number);
    void SendFrame(const QByteArray &jpeg) { emit previewFrame(jpeg); }
    void SetBusy(bool value) { busy = value; emit busyChanged(value); }
};

// A camera whose photograph is a real picture file: a page of the camera's field at the
// asked resolution, white, with a black block in its top left (a third high, half
// wide), so a scan or a browser shows whether it came out whole and the right way round.
class PageCamera : public FakeCamera
{
    Q_OBJECT
public:
    void TakePhotograph(const service::CaptureOptions &options, CaptureDone done) override;
    static QByteArray Page(const service::CaptureOptions &options);
};

class FakeCardReader : public service::ServiceCardReader
{
    Q_OBJECT
public:
    bool present = true;
    int reads = 0;
    bool Present() const override { return present; }
    void ReadCard(CardDone done) override;
};

class FakeDocuments : public service::ServiceDocuments
{
public:
    QList<QByteArray> recognised;
    QList<int> pdfPages;
    void RecogniseText(const service::ServicePicture &picture, std::function<void(const service::TextOutcome &)> done) override;
    void FindBarcodes(const service::ServicePicture &picture, std::function<void(const service::BarcodesOutcome &)> done) override;
    void ComposePdf(const QList<service::ServicePicture> &pictures, bool searchable,
                    std::function<void(const service::PdfOutcome &)> done) override;
};

// Answers every question at once with the set decision, or holds it for the test.
class FakePrompt : public service::ConsentPrompt
{
public:
    std::optional<service::OriginDecision> originAnswer; // none: hold the question
    bool cardAnswer = true;
    QStringList askedOrigins;
    QStringList askedCards;
    QList<std::function<void(service::OriginDecision)>> heldOrigins;

    void AskOrigin(const QString &origin, std::function<void(service::OriginDecision)> done) override;
    void AskCardReading(const QString &origin, std::function<void(bool)> done) override;
};

// One answer as it came over the socket.
struct RawAnswer
{
    bool answered = false;  // a status line came
    bool closed = false;    // the server closed the connection
    int status = 0;
    QByteArray statusLine;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray raw;

    QByteArray Header(const QByteArray &name) const;
    QByteArray Error() const; // the "error" of a JSON body
};

RawAnswer ParseAnswer(const QByteArray &raw, bool closed);

// Sends the bytes and reads until the server closes (or the wait ends).
RawAnswer Exchange(quint16 port, const QByteArray &bytes, int waitMs = 5000,
                   const QHostAddress &address = QHostAddress::LocalHost);

// A request with "Host: 127.0.0.1:PORT" unless extraHeaders name another Host.
QByteArray Request(quint16 port, const QByteArray &method, const QByteArray &target,
                   const QList<QByteArray> &extraHeaders = {}, const QByteArray &body = {});

} // namespace servicetest
