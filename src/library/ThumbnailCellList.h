#pragma once

#include "imagekit/Picture.h"

#include <QString>

#include <optional>
#include <vector>

// One cell of the thumbnail strip.
struct CELLPIC
{
    QString name; // shown under the thumbnail
    QString path; // the picture file, exactly as it was handed in
    bool selected = false;
    imagekit::Picture thumbnail; // 128 x 128, or empty when the picture could not be scaled
};

// The thumbnail of a picture: scaled to exactly 128 x 128 with the nearest pixel, width
// and height independently. The picture's pixels are read during the call only (they
// may be borrowed from the camera engine); the result owns its own. Empty when the
// picture cannot be scaled.
imagekit::Picture MakeThumbnail(const imagekit::Picture &picture);

// The cells of one thumbnail strip, newest first, with at most one selected. Owned by
// the strip's view; no window, but used on the UI thread only.
class ThumbnailCellList
{
public:
    // Puts a new, selected cell for the picture at the head; every other cell loses
    // its selection.
    void Add(const imagekit::Picture &picture, const QString &path);
    // Makes the cell at index the only selected one (-1 or a cell that does not exist:
    // none). Returns the indices whose flag changed, in list order.
    std::vector<int> Select(int index);
    // The first selected cell, or -1.
    int SelectedIndex() const;
    // Takes the first selected cell out of the list and selects the cell that moved
    // into its place, or the new last cell when it was the last. Nothing when no cell
    // is selected.
    std::optional<CELLPIC> TakeSelected();

    void Clear() { m_cells.clear(); }
    int Count() const { return int(m_cells.size()); }
    const std::vector<CELLPIC> &Cells() const { return m_cells; }

private:
    std::vector<CELLPIC> m_cells;
};
