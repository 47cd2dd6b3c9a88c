#pragma once

// The program's own window messages: sender -> receiver, delivery, parameters. Each
// sender's class documents the details.
namespace msg {

constexpr int kAutoCaptureFired = 1326;   // camera engine -> capture window (posted): take a photograph
constexpr int kOcrFinished = 1330;        // camera engine -> text recognition view (posted), wparam 5, text = picture path
constexpr int kWinBarAction = 2126;       // window bar -> its framed dialog (posted): 2 move (data = offset), 3 maximise/restore, 4 close, 5 minimise
constexpr int kButtonClicked = 2127;      // owner-drawn button -> parent (sent), wparam = control id
constexpr int kRefreshFolder = 2269;      // folder tree, file list, drop targets -> folder tree or file list (sent); to the tree wparam = tree item (0 = current)
constexpr int kSeparatorMoved = 2324;     // separator -> explorer view (sent), wparam = vertical drag distance
constexpr int kToolCellReleased = 2325;   // tool cell button -> tool bar (sent), wparam = the button
constexpr int kCommand = 2326;            // tool bar (sent), capture window and file list (posted) -> main window; OCR tool bar -> OCR view; wparam = code
constexpr int kCaptureCommand = 2327;     // capture panel / capture window -> capture window (sent; code 6 posted), wparam = capture command
constexpr int kThumbnailOpened = 2328;    // thumbnail view -> thumbnail pane (sent), text = path
constexpr int kBarcodeFinished = 2330;    // barcode worker -> barcode view (posted)
constexpr int kCaptureSettingChanging = 2331; // video option page -> panel page -> capture panel (sent): stop burst and recording
constexpr int kCardReadCycleEnded = 2332; // card reading thread -> identity card dialog (posted)
constexpr int kFolderListed = 2333;       // folder scanner -> file list (posted), wparam = scan number, data = the listing
constexpr int kFolderSelected = 13025;    // folder tree -> main window (sent), text = folder path

// Codes of kCommand handled by the main window.
constexpr int kCommandToolCell = 0;       // tool bar (sent), lparam = command id
constexpr int kCommandShowPicture = 1;    // file list (posted), text = path of the clicked file
constexpr int kCommandPictureSaved = 2;   // capture window after a photograph (posted)
constexpr int kCommandRecordingStarted = 3; // capture window after a recording start (posted)
constexpr int kCommandFileDeleted = 4;    // capture window after a delete (posted)

// Command ids of the main tool bar's cells, the lparam of kCommandToolCell.
constexpr int kToolCapture = 0;           // "影像采集": the capture window
constexpr int kToolRotateLeft = 2;        // "左旋": the previewed picture a quarter turn left
constexpr int kToolRotateRight = 3;       // "右旋": the same to the right
constexpr int kToolIdCard = 12;           // "二代身份证读卡器": the identity card dialog
constexpr int kToolPdf = 13;              // "PDF合成": the PDF composer
constexpr int kToolOptions = 14;          // "设置": the options dialog
constexpr int kToolOpenFolder = 15;       // "打开工作目录": the current folder in the file manager
constexpr int kToolWorkspace = 16;        // "工作区域切换": the property pane expanded or normal

// The program's own messages, beyond the table above.
constexpr int kPdfWriteProgress = 3001;   // PDF composition worker -> composer (posted), wparam = steps done, lparam = steps in all
constexpr int kPdfWriteFinished = 3002;   // PDF composition worker -> composer (posted), data = the PdfWriteReport
constexpr int kComposerThumbnail = 3003;  // composer thumbnail worker -> composer (posted), wparam = job number, text = path, data = QImage (null: none)
constexpr int kPictureLoaded = 3004;      // property pane picture loader -> property pane (posted), wparam = load number, text = path, data = LoadedPicture

} // namespace msg
