#include "viewer/CQPicProperty.h"

#include "CPicFileInfo.h"
#include "CSimpleView.h"
#include "PictureLoader.h"
#include "PicFileFacts.h"
#include "core/PictureHeader.h"
#include "core/PictureResolution.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "platform/Messages.h"
#include "recognition/CBarcodeView.h"
#include "recognition/COCRView.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

CQPicProperty::CQPicProperty(QWidget *parent)
    : CTabManager(parent), m_loader(std::make_unique<PictureLoader>(Handle()))
{
    setAccessibleName(tr("图片属性"));
    // The pages in tab order. The barcode page ("条码识别") follows these two, and the
    // text recognition page ("文字识别") comes last when recognition is available; both
    // come with the engines (AttachEngines).
    AddPage<CSimpleView>();
    AddPage<CPicFileInfo>();
}

void CQPicProperty::AttachEngines(const CameraEngine &engine, const BarcodeLibrary &barcodes, bool ocrAvailable,
                                  const QString &ocrWorkFolder)
{
    if (m_enginesAttached)
        return;
    m_enginesAttached = true;
    const int first = PageCount();
    AddPage(std::make_unique<CBarcodeView>(barcodes));
    if (ocrAvailable)
        AddPage(std::make_unique<COCRView>(engine, ocrWorkFolder));
    // A file clicked before the engines were there is read now, as if clicked again.
    if (!m_shownPath.isEmpty()) {
        for (int i = first; i < PageCount(); ++i)
            ReadInPage(Page(i), m_shownPath);
    }
}

void CQPicProperty::ReadInPage(CTabCellView *page, const QString &path)
{
    if (auto *barcodes = qobject_cast<CBarcodeView *>(page))
        imagekit::ImageTypeOfPath(path) != core::ImageType::None ? barcodes->StartDecode(path)
                                                                 : barcodes->ClearResults();
    else if (auto *recognition = qobject_cast<COCRView *>(page))
        recognition->RecognizeFile(path); // whatever the file is: the engine decides
}

CQPicProperty::~CQPicProperty() = default;

template <class PageT, class F> void CQPicProperty::ForEachPage(F f) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (auto *page = qobject_cast<PageT *>(Page(i)))
            f(*page);
}

void CQPicProperty::ShowPicture(const QString &path)
{
    m_shownPath = path;
    m_loading = true;
    m_scaledShown = false;
    // Nothing of the picture shown before stays while this one is read; its memory is
    // given back on the worker.
    imagekit::Picture retired;
    ForEachPage<CSimpleView>([&](CSimpleView &preview) {
        imagekit::Picture taken = preview.TakePicture();
        if (taken.IsValid())
            retired = std::move(taken);
    });
    m_loader->Load(path, std::move(retired));

    // What the header tells, at once; the decoded picture's facts replace it. A file
    // whose header does not read has size and bits 0 and the default resolution until
    // then.
    picfile::PictureFacts facts;
    facts.path = path;
    facts.isPicture = imagekit::ImageTypeOfPath(path) != core::ImageType::None;
    facts.colourMode = QStringLiteral("RGB");
    const QByteArray local = QFile::encodeName(path);
    if (const std::optional<core::PictureHeader> header = core::PictureHeader::Read(local.toStdString())) {
        // As the picture is shown: upright, its resolution following its sides.
        facts.width = header->UprightWidth();
        facts.height = header->UprightHeight();
        facts.bitsPerPixel = header->bitsPerPixel;
        const core::PictureResolution resolution = core::PictureResolution::Read(local.toStdString(), header->type);
        const bool swapped = core::SwapsSides(header->orientation);
        facts.dpiX = swapped ? resolution.dpiY : resolution.dpiX;
        facts.dpiY = swapped ? resolution.dpiX : resolution.dpiY;
    }

    for (int i = 0; i < PageCount(); ++i) {
        CTabCellView *page = Page(i);
        if (auto *preview = qobject_cast<CSimpleView *>(page)) {
            // Screen readers say which file the picture shows.
            preview->setAccessibleDescription(QFileInfo(path).fileName());
        }
        else if (auto *sheet = qobject_cast<CPicFileInfo *>(page))
            sheet->SetInfo(facts);
        else
            ReadInPage(page, path);
    }
}

intptr_t CQPicProperty::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kPictureLoaded)
        OnPictureLoaded(message);
    return 0;
}

void CQPicProperty::OnPictureLoaded(const platform::Message &message)
{
    if (!m_loader->IsCurrent(message.wparam) || message.text != m_shownPath)
        return;
    const LoadedPicture loaded = PictureLoader::LoadedOf(message);
    if (loaded.stage == LoadedPicture::Stage::Scaled) {
        ForEachPage<CSimpleView>([&](CSimpleView &preview) { preview.SetPicture(loaded.picture); });
        m_scaledShown = true;
        return;
    }
    m_loading = false;
    const imagekit::Picture &picture = loaded.picture;
    // The whole picture takes the scaled copy's place as it is shown (zoomed, turned).
    ForEachPage<CSimpleView>([&](CSimpleView &preview) {
        if (m_scaledShown)
            preview.RefinePicture(picture);
        else
            preview.SetPicture(picture);
    });
    m_scaledShown = false;

    picfile::PictureFacts facts;
    facts.path = m_shownPath;
    facts.isPicture = imagekit::ImageTypeOfPath(m_shownPath) != core::ImageType::None;
    facts.width = picture.Width();
    facts.height = picture.Height();
    // The depth the file stores, as its header tells it: a black-and-white scan has 1
    // bit, however the picture is held in memory.
    facts.bitsPerPixel = picture.Bpp();
    if (facts.bitsPerPixel > 0 && loaded.storedBitsPerPixel > 0)
        facts.bitsPerPixel = loaded.storedBitsPerPixel;
    facts.colourMode = QStringLiteral("RGB");
    facts.dpiX = picture.DpiX();
    facts.dpiY = picture.DpiY();
    ForEachPage<CPicFileInfo>([&](CPicFileInfo &sheet) { sheet.SetInfo(facts); });
}

void CQPicProperty::FitPreview()
{
    ForEachPage<CSimpleView>([](CSimpleView &preview) { preview.FitPicture(); });
}

void CQPicProperty::RotatePictureLeft()
{
    ForEachPage<CSimpleView>([](CSimpleView &preview) { preview.RotatePictureLeft(); });
}

void CQPicProperty::RotatePictureRight()
{
    ForEachPage<CSimpleView>([](CSimpleView &preview) { preview.RotatePictureRight(); });
}

void CQPicProperty::ApplyOcrLanguage(const QString &languageKey)
{
    // Every text recognition page that holds an engine takes the new language.
    ForEachPage<COCRView>([&](COCRView &view) { view.SetLanguage(languageKey); });
}

void CQPicProperty::OnTabActivated(int index)
{
    if (m_resizing)
        return;
    if (auto *preview = qobject_cast<CSimpleView *>(Page(index)))
        preview->FitPicture();
}

void CQPicProperty::resizeEvent(QResizeEvent *event)
{
    m_resizing = true;
    CTabManager::resizeEvent(event);
    m_resizing = false;
}
