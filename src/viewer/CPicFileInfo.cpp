#include "CPicFileInfo.h"

#include "platform/DialogTemplate.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

enum class Group { File, Picture };

struct SheetRow
{
    CPicFileInfo::Row row;
    Group group;
    const char *name; // source text, translated where shown
};

constexpr const char *kFileGroupName = QT_TRANSLATE_NOOP("CPicFileInfo", "文件");
constexpr const char *kPictureGroupName = QT_TRANSLATE_NOOP("CPicFileInfo", "图片");

constexpr SheetRow kSheetRows[] = {
    {CPicFileInfo::FileName, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "文件名")},
    {CPicFileInfo::TypeName, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "描述")},
    {CPicFileInfo::FileSize, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "文件大小")},
    {CPicFileInfo::Modified, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "修改时间")},
    {CPicFileInfo::Created, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "创建时间")},
    {CPicFileInfo::Accessed, Group::File, QT_TRANSLATE_NOOP("CPicFileInfo", "访问时间")},
    {CPicFileInfo::Width, Group::Picture, QT_TRANSLATE_NOOP("CPicFileInfo", "宽度")},
    {CPicFileInfo::Height, Group::Picture, QT_TRANSLATE_NOOP("CPicFileInfo", "高度")},
    {CPicFileInfo::Bits, Group::Picture, QT_TRANSLATE_NOOP("CPicFileInfo", "位深")},
    {CPicFileInfo::ColourMode, Group::Picture, QT_TRANSLATE_NOOP("CPicFileInfo", "色彩模式")},
    {CPicFileInfo::Dpi, Group::Picture, "DPI"},
};

// What joins the values of a group in its own row.
const QString kListSeparator = QStringLiteral(", ");

// The flat look: no frame, group rows on a light band, thin lines between the rows.
constexpr const char *kGridStyle = "QTreeWidget { border: none; background: white; }"
                                   "QTreeWidget::item { border-bottom: 1px solid rgb(230, 230, 230); "
                                   "border-right: 1px solid rgb(230, 230, 230); padding: 1px; color: black; }"
                                   "QTreeWidget::item:has-children "
                                   "{ background: rgb(238, 238, 238); }"
                                   "QTreeWidget::item:selected { background: rgb(200, 220, 245); }";

} // namespace

CPicFileInfo::CPicFileInfo(QWidget *parent) : CTabCellView(parent)
{
    SetCaption(tr("属性"));
    setAccessibleName(tr("属性"));
    SetScrollRange(Qt::Vertical, 0, 0);
    SetScrollRange(Qt::Horizontal, 0, 0);

    m_grid = new QTreeWidget(this);
    platform::SetDlgItemId(m_grid, kGridId);
    m_grid->setAccessibleName(tr("文件和图片属性"));
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setHeaderLabels({QString(), QString()}); // no captions: not Qt's "1" and "2"
    m_grid->header()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, kNameColumnWidth);
    // The look of the rows comes with the first file (a style sheet takes as long to set
    // up as the rest of the page); until then the empty sheet is plain white.
    QPalette white = m_grid->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_grid->setPalette(white);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setUniformRowHeights(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Values, not names, are edited in place.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        if (item->parent())
            m_grid->editItem(item, 1);
    });
    m_grid->setGeometry(QRect());

    // The group captions are made bold when a file is first shown: a bold caption here
    // would have the empty page open the bold face before the window's first paint.
    auto makeGroup = [this](const char *name) {
        auto *group = new QTreeWidgetItem(m_grid, QStringList {tr(name)});
        group->setFlags(Qt::ItemIsEnabled);
        return group;
    };
    m_fileGroup = makeGroup(kFileGroupName);
    m_pictureGroup = makeGroup(kPictureGroupName);
    for (const SheetRow &row : kSheetRows) {
        QTreeWidgetItem *parentItem = row.group == Group::File ? m_fileGroup : m_pictureGroup;
        auto *item = new QTreeWidgetItem(parentItem, QStringList {tr(row.name), QString()});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_rows[row.row] = item;
    }
    // Expanding item by item only marks the groups open; expanding "all" would lay out and
    // measure every row now, while the page is still hidden (the sheet's fonts would be
    // loaded before the window's first paint).
    m_fileGroup->setExpanded(true);
    m_pictureGroup->setExpanded(true);
    m_fileGroup->setHidden(true);
    m_pictureGroup->setHidden(true);
    // An edit in place shows in the group's joined value, as any change does.
    connect(m_grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 1 && item->parent())
            UpdateGroupValues();
    });
}

void CPicFileInfo::SetValue(Row row, const QString &value)
{
    m_rows[row]->setText(1, value);
}

void CPicFileInfo::SetInfo(const picfile::PictureFacts &facts)
{
    const QSignalBlocker blocker(m_grid);
    if (m_grid->styleSheet().isEmpty())
        m_grid->setStyleSheet(QString::fromUtf8(kGridStyle));
    for (QTreeWidgetItem *group : {m_fileGroup, m_pictureGroup}) {
        if (!group->font(0).bold()) {
            QFont bold = m_grid->font();
            bold.setBold(true);
            group->setFont(0, bold);
        }
    }
    m_fileGroup->setHidden(false);
    if (facts.isPicture) {
        m_pictureGroup->setHidden(false);
        SetValue(Width, QString::asprintf("%d", facts.width));
        SetValue(Height, QString::asprintf("%d", facts.height));
        SetValue(Bits, QString::asprintf("%d", facts.bitsPerPixel));
        SetValue(ColourMode, facts.colourMode);
        SetValue(Dpi, QString::asprintf("%d X %d", facts.dpiX, facts.dpiY));
    } else {
        m_pictureGroup->setHidden(true);
    }
    const picfile::FileTexts texts = picfile::ReadFileTexts(facts.path);
    SetValue(Modified, texts.modified);
    SetValue(Accessed, texts.accessed);
    SetValue(Created, texts.created);
    SetValue(FileName, texts.name);
    SetValue(FileSize, texts.size);
    SetValue(TypeName, texts.typeName);
    UpdateGroupValues();
    m_grid->viewport()->update();
}

void CPicFileInfo::UpdateGroupValues()
{
    const QSignalBlocker blocker(m_grid);
    for (QTreeWidgetItem *group : {m_fileGroup, m_pictureGroup}) {
        QStringList values;
        for (int i = 0; i < group->childCount(); ++i)
            values.append(group->child(i)->text(1));
        group->setText(1, values.join(kListSeparator));
    }
}

void CPicFileInfo::resizeEvent(QResizeEvent *event)
{
    CTabCellView::resizeEvent(event);
    if (m_grid)
        m_grid->setGeometry(ClientRect());
}
