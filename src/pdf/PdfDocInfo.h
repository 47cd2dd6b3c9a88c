#pragma once

#include <QString>

// The document information the PDF writer hands to the PDF library: three fixed text
// fields of 100 bytes, zero-terminated, in the narrow code page (UTF-8), one after the
// other.
struct PdfDocInfo
{
    static constexpr int kFieldSize = 100;

    char creator[kFieldSize] = {};
    char author[kFieldSize] = {};
    char title[kFieldSize] = {};

    // The fields the PDF composer and the command line use: "Qltx", "Qltx",
    // "Qltx Scanner PDF".
    static PdfDocInfo Program();

    // Sets a field from text, cut at a character boundary so that it fits with its
    // terminating zero.
    static void SetField(char (&field)[kFieldSize], const QString &text);
};

static_assert(sizeof(PdfDocInfo) == 3 * PdfDocInfo::kFieldSize);
