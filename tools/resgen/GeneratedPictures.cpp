/*
 * Ties each picture number to its pixel size and painter in one fixed table. The generator walks
 * that table, gives each painter a transparent image of the listed size and saves the result under
 * the number.
 */
#include "GeneratedPictures.h"

#include "IdCardTemplate.h"
#include "ToolCellPictures.h"
#include "WindowBarGlyphs.h"

namespace {
// Add a picture: write its painter, add a row here and its number to resources/Pictures.cmake.
constexpr GeneratedPicture kPictures[] = {
    {3, 21, 88, DrawCloseGlyphs},
    {128, 256, 256, DrawProgramIcon},
    {132, 25, 264, DrawFrameGlyphs},
    {137, 128, 128, DrawCameraPicture},
    {139, 128, 128, DrawTurnLeftPicture},
    {140, 128, 128, DrawTurnRightPicture},
    {142, 128, 128, DrawPdfPicture},
    {143, 128, 128, DrawIdCardPicture},
    {148, 400, 506, DrawIdCardTemplate},
    {149, 128, 128, DrawSettingsPicture},
    {150, 128, 128, DrawFolderPicture},
    {151, 128, 128, DrawWorkspacePicture},
    {152, 128, 128, DrawExportSpreadsheetPicture},
    {153, 128, 128, DrawExportRichTextPicture},
    {154, 128, 128, DrawExportTextPicture},
};
} // namespace

std::span<const GeneratedPicture> GeneratedPictures()
{
    // The span refers to the static table, so it stays valid for the whole run.
    return kPictures;
}
