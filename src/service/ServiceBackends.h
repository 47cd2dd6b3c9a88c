#pragma once

#include "CaptureOptions.h"
#include "ConsentStore.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>

#include <functional>

// What the web service asks of the rest of the program. The program implements these
// over its capture session, its card reader and its recognition, barcode and PDF
// code; the tests implement them with fakes. Every call is made on the service's
// thread; every completion must be called exactly once, from any thread (a worker may
// call it directly): the service takes the result on its own thread, after the call
// has returned, and drops it when the request that asked for it, or the service, is gone.
namespace service {

// One picture as the program made it: the file's bytes and their type.
struct ServicePicture
{
    QByteArray bytes;
    QByteArray mimeType; // "image/jpeg", "image/png"
    QSize size;
    int dpi = 0;
};

// Failures carry a short code a page can test ("busy", "no-camera", "failed", ...)
// and a message for a person.
struct ServiceFailure
{
    QString code;
    QString message;
};

struct CaptureOutcome
{
    bool ok = false;
    ServiceFailure failure;
    QList<ServicePicture> pictures; // one, or one per page or face
};

// The camera, through the capture session: one photograph at a time, whoever asks.
class ServiceCamera : public QObject
{
    Q_OBJECT
public:
    using CaptureDone = std::function<void(const CaptureOutcome &)>;

    using QObject::QObject;
    ~ServiceCamera() override = default;

    virtual bool Present() const = 0;
    // A photograph is being taken (by the capture window or a client).
    virtual bool Busy() const = 0;
    // The camera's field in 1/300 inch, width by height.
    virtual QSize FieldIn300ths() const = 0;
    // Takes one photograph with the options; answers "busy" at once when one is being taken.
    virtual void TakePhotograph(const CaptureOptions &options, CaptureDone done) = 0;
    // Whether anyone watches the preview; frames need not be made while nobody does.
    virtual void SetPreviewWanted(bool wanted) = 0;

signals:
    // A new preview frame, already a JPEG file; the same bytes go to every viewer.
    void previewFrame(const QByteArray &jpeg);
    void presentChanged(bool present);
    void busyChanged(bool busy);
    void automaticCaptureFired();
};

struct CardOutcome
{
    bool ok = false;
    ServiceFailure failure;
    QList<QPair<QString, QString>> fields; // name, value, in the card's order
    QByteArray photoJpeg;
};

// The identity card reader.
class ServiceCardReader : public QObject
{
    Q_OBJECT
public:
    using CardDone = std::function<void(const CardOutcome &)>;

    using QObject::QObject;
    ~ServiceCardReader() override = default;

    virtual bool Present() const = 0;
    virtual void ReadCard(CardDone done) = 0;

signals:
    void presentChanged(bool present);
    void cardLaid();
};

struct TextOutcome
{
    bool ok = false;
    ServiceFailure failure;
    QString text;
};

struct Barcode
{
    QString text;
    QString type;
    int x = 0;
    int y = 0;
};

struct BarcodesOutcome
{
    bool ok = false;
    ServiceFailure failure;
    QList<Barcode> barcodes;
};

struct PdfOutcome
{
    bool ok = false;
    ServiceFailure failure;
    QByteArray pdf;
};

// Recognition, barcodes and PDF for pictures the service holds. Work that takes long
// runs off the service's thread.
class ServiceDocuments
{
public:
    virtual ~ServiceDocuments() = default;
    // In the recognition language chosen in the options.
    virtual void RecogniseText(const ServicePicture &picture, std::function<void(const TextOutcome &)> done) = 0;
    virtual void FindBarcodes(const ServicePicture &picture, std::function<void(const BarcodesOutcome &)> done) = 0;
    // One page per picture, in order; with a text layer when searchable.
    virtual void ComposePdf(const QList<ServicePicture> &pictures, bool searchable,
                            std::function<void(const PdfOutcome &)> done) = 0;
};

// The questions only the user can answer, asked in windows of the program.
class ConsentPrompt
{
public:
    virtual ~ConsentPrompt() = default;
    // "ORIGIN wants to use the document camera": allow once, always, or refuse.
    virtual void AskOrigin(const QString &origin, std::function<void(OriginDecision)> done) = 0;
    // "ORIGIN wants to read the identity card on the reader": asked for every reading.
    // The origin is empty for a local program.
    virtual void AskCardReading(const QString &origin, std::function<void(bool allowed)> done) = 0;
};

} // namespace service
