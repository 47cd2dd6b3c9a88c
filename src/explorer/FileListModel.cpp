/*
 * Keeps a folder's files in one vector whose order is the row order, and answers views from it.
 * SetListing and Clear replace the content inside a model reset, which drops selections. Sort
 * reorders the same rows as a layout change, so persistent indexes are carried over to the new
 * positions. Both sorts use explorer::ListsBefore with the state passed in; the model does not
 * store that state.
 */
#include "FileListModel.h"

#include "FileTypeIcons.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace {

// UTF-8, translated in the context "FileListModel".
constexpr const char *kHeaders[FileListModel::kColumnCount] = {QT_TRANSLATE_NOOP("FileListModel", "文件名"),
                                                                QT_TRANSLATE_NOOP("FileListModel", "大小"),
                                                                QT_TRANSLATE_NOOP("FileListModel", "日期")};

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

void FileListModel::SetListing(explorer::FolderListing listing, const explorer::SortState &state)
{
    beginResetModel();
    m_folder = listing.folder;
    m_files = std::move(listing.files);
    const auto before = [&state](const explorer::FileEntry &a, const explorer::FileEntry &b) {
        return explorer::ListsBefore({a.size, a.modifiedMs}, {b.size, b.modifiedMs}, state);
    };
    // Stable, because ListsBefore returns false for ties: with the largest first, sizes 5, 9, 5
    // become 9, 5, 5 and the two fives keep their listing order.
    std::stable_sort(m_files.begin(), m_files.end(), before);
    endResetModel();
}

void FileListModel::Clear()
{
    beginResetModel();
    m_folder.clear();
    m_files.clear();
    endResetModel();
}

void FileListModel::Sort(const explorer::SortState &state)
{
    // Must come before the persistent indexes are read: selection models answer this signal by
    // storing their selection as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Names are taken while the old row numbers still match the vector; after the sort those rows
    // hold other files.
    QVector<QString> names;
    for (const QModelIndex &index : before)
        names.push_back(m_files[index.row()].name);
    std::stable_sort(m_files.begin(), m_files.end(), [&state](const explorer::FileEntry &a, const explorer::FileEntry &b) {
        return explorer::ListsBefore({a.size, a.modifiedMs}, {b.size, b.modifiedMs}, state);
    });
    // Selection and current row follow their files.
    QHash<QString, int> rows;
    // The name-to-row table spares a search per index, and is built only when there are indexes to
    // move.
    if (!before.isEmpty())
        for (qsizetype row = 0; row < m_files.size(); ++row)
            rows.insert(m_files[row].name, int(row));
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto it = rows.constFind(names[i]);
        // The column stays and only the row changes: if the file at row 0 sorts to row 2, index
        // (0, 1) becomes (2, 1).
        after.push_back(it == rows.constEnd() ? QModelIndex() : index(*it, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString FileListModel::PathAt(int row) const
{
    if (row < 0 || row >= m_files.size())
        return {};
    return m_folder + QLatin1Char('/') + m_files[row].name;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_files.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const explorer::FileEntry &file = m_files[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case kNameColumn:
            return file.name;
        case kSizeColumn:
            // Rounded for display only: 1023 bytes reads "0KB" and 2047 reads "1KB", while sorting
            // compares the exact bytes, so rows with equal texts can still have a definite order.
            return explorer::SizeText(file.size);
        case kDateColumn:
            return explorer::DateText(QDateTime::fromMSecsSinceEpoch(file.modifiedMs));
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == kNameColumn)
            return explorer::IconForFileName(file.name);
        break;
    case Qt::ToolTipRole:
        if (index.column() == kNameColumn) {
            const QString type = explorer::TypeNameForFileName(file.name);
            return type.isEmpty() ? file.name : file.name + QLatin1Char('\n') + type;
        }
        break;
    case Qt::TextAlignmentRole:
        return index.column() == kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        break;
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    // The table holds the untranslated literals, so the lookup happens on each request.
    if (role == Qt::DisplayRole)
        return tr(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return section == kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
