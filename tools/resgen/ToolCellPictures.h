#pragma once

class QImage;

// The pictures of the main tool bar's cells, drawn on a transparent square (128 x 128)
// that the bar scales down to its cell size. One style for all: soft shapes with a dark
// outline that reads on the bar's blue gradient.
void DrawFolderPicture(QImage &image);       // 150 open the work folder
void DrawTurnLeftPicture(QImage &image);     // 139 turn left
void DrawTurnRightPicture(QImage &image);    // 140 turn right
void DrawCameraPicture(QImage &image);       // 137 image capture
void DrawPdfPicture(QImage &image);          // 142 PDF composition
void DrawIdCardPicture(QImage &image);       // 143 identity card reader
void DrawWorkspacePicture(QImage &image);    // 151 workspace switch
void DrawSettingsPicture(QImage &image);     // 149 settings
void DrawExportSpreadsheetPicture(QImage &image); // 152 export as a spreadsheet
void DrawExportRichTextPicture(QImage &image);    // 153 export as rich text
void DrawExportTextPicture(QImage &image);        // 154 export as plain text

// The program's icon on a square of any size: a page under a camera lens, on a blue
// rounded tile.
void DrawProgramIcon(QImage &image);         // 128, and the desktop icons
