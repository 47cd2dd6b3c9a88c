#include "FontSubstitutes.h"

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
