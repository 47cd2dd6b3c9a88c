#pragma once

// The program's own window messages. Each sender's class documents its parameters.
namespace msg {

constexpr int kAutoCaptureFired = 1326;   // camera engine -> capture window (posted)
constexpr int kOcrFinished = 1330;        // camera engine -> text recognition view (posted), wparam 5, text = picture path
constexpr int kWinBarAction = 2126;       // window bar -> its framed dialog (posted): 2 move, 3 maximise/restore, 4 close, 5 minimise
constexpr int kButtonClicked = 2127;      // owner-drawn button -> parent (sent), wparam = control id
constexpr int kRefreshFolder = 2269;      // folder tree / file list / drop targets (sent)
constexpr int kSeparatorMoved = 2324;     // separator -> explorer view (sent), wparam = vertical drag distance
constexpr int kToolCellReleased = 2325;   // tool cell button -> tool bar (sent), wparam = the button
constexpr int kCommand = 2326;            // tool bar, capture window, file list -> main window; OCR tool bar -> OCR view
constexpr int kCaptureCommand = 2327;     // capture panel / capture window -> capture window
constexpr int kThumbnailOpened = 2328;    // thumbnail view -> thumbnail pane (sent), text = path
constexpr int kBarcodeFinished = 2330;    // barcode worker -> barcode view (posted)
constexpr int kCaptureSettingChanging = 2331; // video option page -> panel page -> capture panel (sent)
constexpr int kCardReadCycleEnded = 2332; // card reading thread -> identity card dialog (posted)
constexpr int kFolderSelected = 13025;    // folder tree -> main window (sent), text = folder path

// Codes of kCommand handled by the main window.
constexpr int kCommandToolCell = 0;       // lparam = command id
constexpr int kCommandShowPicture = 1;    // text = path
constexpr int kCommandPictureSaved = 2;
constexpr int kCommandRecordingStarted = 3;
constexpr int kCommandFileDeleted = 4;

} // namespace msg
