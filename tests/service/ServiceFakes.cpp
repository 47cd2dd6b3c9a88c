/*
 * Fakes for the devices and helpers behind the web service, and a small HTTP client for talking to
 * it. The fakes note what they were asked, so that a test can check it, and answer through the
 * callback. Cameras and card reader answer from the event loop after the call has returned, while
 * the document and prompt fakes answer within the call unless told to hold. On the client side,
 * Request builds the bytes, Exchange sends them and ParseAnswer takes the reply apart.
 */
#include "ServiceFakes.h"

#include "common/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QJsonObject>
#include <QTimer>

using namespace service;

namespace servicetest {

// The bytes are readable text, not an image, so a test can tell pictures apart: the second JPEG at
// 300 dpi reads "image/jpeg photograph 2 at 300". The size is that of 8 by 11 inches, here 2400 by
// 3300.
ServicePicture FakeCamera::PictureFor(const CaptureOptions &options, int number)
{
    ServicePicture picture;
    picture.mimeType = MimeTypeOfFormat(options.format);
    picture.bytes = picture.mimeType + " photograph " + QByteArray::number(number) + " at " + QByteArray::number(options.dpi);
    picture.size = QSize(options.dpi * 8, options.dpi * 11);
    picture.dpi = options.dpi;
    return picture;
}

// Counts before building the picture, so the first one has number 1. A preset answer replaces the
// picture for each capture until it is cleared.
void FakeCamera::TakePhotograph(const CaptureOptions &options, CaptureDone done)
{
    ++captures;
    lastOptions = options;
    CaptureOutcome outcome;
    if (answer) {
        outcome = *answer;
    } else {
        outcome.ok = true;
        outcome.pictures << PictureFor(options, captures);
    }
    if (holdCaptures) {
        // The outcome is fixed now and the later argument ignored, which is why Complete can pass
        // an empty one.
        held << [done, outcome](const CaptureOutcome &) { done(outcome); };
        return;
    }
    // Goes through the event loop so that the caller has returned before done runs. With this
    // object as context, the call is dropped if the camera is destroyed first.
    QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
}

void FakeCamera::Complete()
{
    // The list is emptied before the callbacks run. One that starts another held capture then adds
    // to the new list, not to the one being walked, and waits for the next Complete.
    for (const auto &done : std::exchange(held, {}))
        done({});
}

// Draws a page that shows its own orientation, with a black block at the top left. At 150 dpi it
// is 1240 by 1754 pixels and the block 620 by 584.
QByteArray PageCamera::Page(const CaptureOptions &options)
{
    const QSize field(2480, 3508);
    QImage page(field.width() * options.dpi / 300, field.height() * options.dpi / 300, QImage::Format_RGB888);
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is free to be converted and
    // saved.
    QPainter(&page).fillRect(0, 0, page.width() / 2, page.height() / 3, Qt::black);
    if (options.colour != CaptureOptions::Colour::Colour)
        page = page.convertToFormat(QImage::Format_Grayscale8);
    // PNG and JPEG store the resolution per metre or inch; 300 dpi becomes 11811 dots per metre.
    page.setDotsPerMeterX(qRound(options.dpi / 0.0254));
    page.setDotsPerMeterY(qRound(options.dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, options.format == "png" ? "PNG" : "JPEG", options.quality);
    return bytes;
}

// Unlike FakeCamera, this gives real image bytes and has no preset or held answers. The announced
// size comes from FieldIn300ths and the pixels from the field in Page, so the two must agree.
void PageCamera::TakePhotograph(const CaptureOptions &options, CaptureDone done)
{
    ++captures;
    lastOptions = options;
    CaptureOutcome outcome;
    outcome.ok = true;
    const QSize field = FieldIn300ths();
    outcome.pictures << ServicePicture{Page(options), MimeTypeOfFormat(options.format),
                                       QSize(field.width() * options.dpi / 300, field.height() * options.dpi / 300), options.dpi};
    QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
}

// The same card each time. The photo is plain text, enough to check that the bytes are passed on.
void FakeCardReader::ReadCard(CardDone done)
{
    ++reads;
    CardOutcome outcome;
    outcome.ok = true;
    outcome.fields = {{QStringLiteral("name"), QStringLiteral("张三")}, {QStringLiteral("number"), QStringLiteral("110101199001011234")}};
    outcome.photoJpeg = "photo";
    QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
}

// The picture's bytes come back within the text, which shows which picture was read.
void FakeDocuments::RecogniseText(const ServicePicture &picture, std::function<void(const TextOutcome &)> done)
{
    recognised << picture.bytes;
    done(TextOutcome{true, {}, QStringLiteral("text of ") + QString::fromLatin1(picture.bytes)});
}

void FakeDocuments::FindBarcodes(const ServicePicture &, std::function<void(const BarcodesOutcome &)> done)
{
    done(BarcodesOutcome{true, {}, {Barcode{QStringLiteral("4006381333931"), QStringLiteral("EAN-13"), 10, 20}}});
}

// Notes the number of pages for each call and ignores the flag for a text layer.
void FakeDocuments::ComposePdf(const QList<ServicePicture> &pictures, bool, std::function<void(const PdfOutcome &)> done)
{
    pdfPages << int(pictures.size());
    done(PdfOutcome{true, {}, "%PDF-1.7 pages " + QByteArray::number(pictures.size())});
}

// Without a preset answer the question stays open: the callback is kept for the test to call when
// it likes.
void FakePrompt::AskOrigin(const QString &origin, std::function<void(OriginDecision)> done)
{
    askedOrigins << origin;
    if (originAnswer)
        done(*originAnswer);
    else
        heldOrigins << done;
}

void FakePrompt::AskCardReading(const QString &origin, std::function<void(bool)> done)
{
    askedCards << origin;
    done(cardAnswer);
}

// The first match wins. A missing header and an empty one look the same to the caller.
QByteArray RawAnswer::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Empty when the body is not JSON or has no such field.
QByteArray RawAnswer::Error() const
{
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString().toLatin1();
}

// The raw bytes and the closed flag are kept in any case, but answered stays false until a full
// head with an HTTP/1 status line is found.
RawAnswer ParseAnswer(const QByteArray &raw, bool closed)
{
    RawAnswer answer;
    answer.raw = raw;
    answer.closed = closed;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    // Each piece still ends in a carriage return, which the trimming below removes.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    answer.statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = answer.statusLine.split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1."))
        return answer;
    answer.answered = true;
    answer.status = parts[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line without a colon, or with nothing before it, is left out.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            answer.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Skips the four bytes of the blank line; the rest is taken as it came.
    answer.body = raw.mid(end + 4);
    return answer;
}

// Each of the two waits may take waitMs, so a call can last twice as long.
RawAnswer Exchange(quint16 port, const QByteArray &bytes, int waitMs, const QHostAddress &address)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    QByteArray raw;
    // The server may answer and close before the request is written (a full service does).
    testsupport::WaitFor([&] {
        raw += socket.readAll();
        // connectToHost has already left the unconnected state, so seeing it here means the
        // connection failed or is over.
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    }, waitMs);
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.write(bytes);
    // Waits for the server to close the connection. If it stays open, the full time passes and
    // what has arrived is parsed with closed set to false.
    const bool closed = testsupport::WaitFor([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, waitMs);
    // Picks up bytes that came in with the close.
    raw += socket.readAll();
    return ParseAnswer(raw, closed);
}

QByteArray Request(quint16 port, const QByteArray &method, const QByteArray &target,
                   const QList<QByteArray> &extraHeaders, const QByteArray &body)
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\n";
    // A Host among the extra headers replaces the usual one, so a test can send a wrong one
    // without sending two.
    bool host = false;
    for (const QByteArray &h : extraHeaders)
        host = host || h.toLower().startsWith("host:");
    if (!host)
        bytes += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray &h : extraHeaders)
        bytes += h + "\r\n";
    // A POST announces its length even when the body is empty, as "Content-Length: 0". Other
    // methods do so only with a body.
    if (!body.isEmpty() || method == "POST")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

} // namespace servicetest
