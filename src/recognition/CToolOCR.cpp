/*
 * Builds a vertical bar of export buttons from the kOcrExportKinds table. The constructor sets the
 * cell size and margins first, because AddExportCells scales its pictures to that size and
 * LayoutCells computes positions from the same values.
 */
#include "recognition/CToolOCR.h"

#include "imagekit/Picture.h"
#include "recognition/OcrExport.h"
#include "widgets/CToolCellButton.h"
#include "widgets/CXQMemDC.h"
#include "widgets/DrawStyle.h"
#include "widgets/Gradients.h"
#include "widgets/LensEffects.h"

#include <QPainter>

CToolOCR::CToolOCR(QWidget *parent) : CQToolBar(parent)
{
    SetCellSize(kCellSize);
    SetLeftMargin(2);
    SetTopMargin(1);
    // With this attribute Qt does not clear the background, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("文字识别工具栏"));
}

void CToolOCR::AddExportCells()
{
    const int size = CellSize();
    const int radius = size / 2;
    for (size_t i = 0; i < kOcrExportKinds.size(); ++i) {
        const OcrExportKind &kind = kOcrExportKinds[i];
        imagekit::Picture normal;
        normal.LoadResource(QStringLiteral(":/res/%1.png").arg(kind.picture));
        // Resampling comes first because the lens centre and radius are worked out for the final
        // size: 35 gives 17 for both.
        normal.Resample(size, size, imagekit::ResampleMode::Smooth);
        imagekit::Picture bulged, pinched;
        BulgeImage(normal, bulged, radius, size / 2, size / 2);
        PinchImage(normal, pinched, radius, size / 2, size / 2);
        AddToolCell(normal.View(), bulged.View(), pinched.View(), OcrExportText(kind.caption), kind.commandId, {}, 0,
                    i + 1 == kOcrExportKinds.size());
    }
}

void CToolOCR::LayoutCells()
{
    // Counts only the cells placed, so a hidden one leaves no gap; tops fall at 1, 46, 91.
    int k = 0;
    for (const auto &cell : Cells()) {
        if (!cell->Button() || !cell->IsVisible())
            continue;
        cell->Button()->setGeometry(LeftMargin(), TopMargin() + (CellSize() + kCellGap) * k, CellSize(), CellSize());
        ++k;
    }
}

void CToolOCR::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CXQMemDC buffer(rect(), painter);
    FillHorizontalGradient(buffer, rect(), DrawStyle());
}
