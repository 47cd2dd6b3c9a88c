#pragma once

// Registers, once, what screen readers see of the thumbnail strip: a list with an item
// for each picture (named by its file), the selected one marked, each item's press
// action selecting it as a click does. The view calls it when it is made; UI thread.
void InstallAccessibleThumbnails();
