#include "viewer/CQPicProperty.h"

#include "CPicFileInfo.h"
#include "CSimpleView.h"
#include "PicFileFacts.h"
#include "core/PictureHeader.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"
#include "recognition/CBarcodeView.h"
#include "recognition/COCRView.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

CQPicProperty::CQPicProperty(QWidget *parent)
    : CTabManager(parent)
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
    picfile::PictureFacts facts;
    facts.path = path;
    facts.isPicture = imagekit::ImageTypeOfPath(path) != core::ImageType::None;
    // Loaded once for every page. A file that does not load is an empty picture: size
    // and bits 0, the default resolution.
    imagekit::Picture picture;
    imagekit::LoadImageByExtension(path, picture);
    facts.width = picture.Width();
    facts.height = picture.Height();
    // The depth the file stores, as its header tells it: a black-and-white scan has 1
    // bit, however the picture is held in memory.
    facts.bitsPerPixel = picture.Bpp();
    if (facts.bitsPerPixel > 0) {
        const std::optional<core::PictureHeader> header = core::PictureHeader::Read(QFile::encodeName(path).toStdString());
        if (header && header->bitsPerPixel > 0)
            facts.bitsPerPixel = header->bitsPerPixel;
    }
    facts.colourMode = QStringLiteral("RGB");
    facts.dpiX = picture.DpiX();
    facts.dpiY = picture.DpiY();

    for (int i = 0; i < PageCount(); ++i) {
        CTabCellView *page = Page(i);
        if (auto *preview = qobject_cast<CSimpleView *>(page)) {
            preview->SetPicture(picture);
            // Screen readers say which file the picture shows.
            preview->setAccessibleDescription(QFileInfo(path).fileName());
        }
        else if (auto *sheet = qobject_cast<CPicFileInfo *>(page))
            sheet->SetInfo(facts);
        else
            ReadInPage(page, path);
    }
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
