/*
 * Redirects a fixed set of Chinese faces to Noto CJK families, and switches the application font
 * when its face lacks Chinese. InterfaceFont reads Qt's substitution table, so
 * InstallFontSubstitutes has to run first for the redirection to apply. UseChineseInterfaceFace
 * goes through InterfaceFont and depends on the same order.
 */
#include "FontSubstitutes.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

void InstallFontSubstitutes()
{
    struct Substitute
    {
        const char *face;
        const char *replacement;
    };
    static constexpr Substitute kSubstitutes[] = {
        {"微软雅黑", "Noto Sans CJK SC"},
        {"Microsoft YaHei", "Noto Sans CJK SC"},
        {"黑体", "Noto Sans CJK SC"},
        {"SimHei", "Noto Sans CJK SC"},
        {"宋体", "Noto Serif CJK SC"},
        {"SimSun", "Noto Serif CJK SC"},
    };
    for (const Substitute &s : kSubstitutes) {
        const QString face = QString::fromUtf8(s.face);
        const QString replacement = QString::fromUtf8(s.replacement);
        if (!QFont::substitutes(face).contains(replacement, Qt::CaseInsensitive))
            QFont::insertSubstitution(face, replacement);
    }
}

QFont InterfaceFont(const QString &face)
{
    QFont font;
    const QStringList mapped = QFont::substitutes(face);
    // With a mapping the requested face is dropped: 宋体 then asks for Noto Serif CJK SC alone.
    font.setFamilies(mapped.isEmpty() ? QStringList{face} : mapped);
    return font;
}

MatchedFace MatchFace(const QString &family)
{
    const QByteArray name = family.toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    // Both substitution passes have to come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    MatchedFace match(FcFontMatch(nullptr, pattern, &result));
    FcPatternDestroy(pattern);
    return match;
}

namespace {

// Whether the face fontconfig gives for a family has Chinese.
bool FaceHasChinese(const QString &family)
{
    // For an absent family fontconfig answers with its nearest face, so the fallback's coverage is
    // tested. The character set belongs to match.
    const MatchedFace match = MatchFace(family);
    FcCharSet *characters = nullptr;
    return match && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, 0x4E2D) && FcCharSetHasChar(characters, 0x6587); // 中文
}

} // namespace

void UseChineseInterfaceFace()
{
    QFont font = QApplication::font();
    if (FaceHasChinese(font.family()))
        return;
    // Replacing just the families keeps the font's size and weight.
    font.setFamilies(InterfaceFont(QStringLiteral("微软雅黑")).families());
    QApplication::setFont(font);
}
