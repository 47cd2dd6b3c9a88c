#pragma once

#include "FileListRules.h"
#include "FolderScanner.h"

#include <QAbstractTableModel>

// The rows of the file list: one file each, with the three columns "文件名", "大小" and
// "日期". Texts and icons are made when a row is shown, so a folder of thousands of
// files costs its listing only. UI thread.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kSizeColumn = 1, kDateColumn = 2, kColumnCount = 3 };

    explicit FileListModel(QObject *parent = nullptr);

    // Replaces every row with the listing, sorted by the state.
    void SetListing(explorer::FolderListing listing, const explorer::SortState &state);
    void Clear();
    void Sort(const explorer::SortState &state);

    const QString &Folder() const { return m_folder; }
    QString PathAt(int row) const;
    int RowCount() const { return int(m_files.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString m_folder;
    QVector<explorer::FileEntry> m_files;
};
