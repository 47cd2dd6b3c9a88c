#include "ThumbnailCellList.h"

#include "ThumbnailLayout.h"

imagekit::Picture MakeThumbnail(const imagekit::Picture &picture)
{
    // Copying a picture that borrows its pixels would copy all of them first; a picture
    // over the same view shares them for the call, and resampling reads them without
    // writing, then holds only the new 128 x 128 pixels.
    imagekit::Picture scaled(picture.View(), picture.DpiX(), picture.DpiY());
    if (!scaled.Resample(thumbnails::kThumbnailSize, thumbnails::kThumbnailSize, imagekit::ResampleMode::Nearest))
        return {}; // never keep the view itself: it may point into someone else's rows
    return scaled;
}

void ThumbnailCellList::Add(const imagekit::Picture &picture, const QString &path)
{
    for (CELLPIC &cell : m_cells)
        cell.selected = false;
    CELLPIC cell;
    cell.name = thumbnails::CellName(path);
    cell.path = path;
    cell.selected = true;
    cell.thumbnail = MakeThumbnail(picture);
    m_cells.insert(m_cells.begin(), std::move(cell));
}

std::vector<int> ThumbnailCellList::Select(int index)
{
    std::vector<int> changed;
    for (int i = 0; i < Count(); ++i) {
        const bool selected = i == index;
        if (m_cells[size_t(i)].selected != selected) {
            m_cells[size_t(i)].selected = selected;
            changed.push_back(i);
        }
    }
    return changed;
}

int ThumbnailCellList::SelectedIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (m_cells[size_t(i)].selected)
            return i;
    return -1;
}

std::optional<CELLPIC> ThumbnailCellList::TakeSelected()
{
    const int index = SelectedIndex();
    if (index < 0)
        return std::nullopt;
    CELLPIC taken = std::move(m_cells[size_t(index)]);
    m_cells.erase(m_cells.begin() + index);
    if (!m_cells.empty())
        m_cells[size_t(std::min(index, Count() - 1))].selected = true;
    return taken;
}
