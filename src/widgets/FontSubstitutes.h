#pragma once

#include <QFont>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <memory>

// The interface names Windows font faces ("微软雅黑", "宋体", "黑体"). Maps them once,
// at start-up before any window is made, to the Noto CJK faces of the Linux desktop,
// so Chinese text never falls back to a face without the glyphs. Safe to call again.
void InstallFontSubstitutes();

// A font of a face the interface names: set to the face's mapped families when it has
// some, so that Qt goes straight to an installed face instead of searching for a face
// of that name (a search that sorts every font of the desktop twice for each script a
// text uses); the face itself otherwise. Any thread.
QFont InterfaceFont(const QString &face);

// The interface is Chinese: when the desktop's interface face has no Chinese, the
// program's own face ("微软雅黑", mapped above) takes its place at the desktop's size, so
// that Chinese and Latin text are of one design and every text needs one face instead
// of a face and a fallback searched for each string. A desktop face with Chinese is
// kept. Call after InstallFontSubstitutes, before any window is made.
void UseChineseInterfaceFace();

// The face fontconfig gives for a family name (generic names such as "Sans Serif"
// included), as fontconfig's pattern of it; null when there is none. Any thread.
struct FcPatternDeleter
{
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using MatchedFace = std::unique_ptr<FcPattern, FcPatternDeleter>;
MatchedFace MatchFace(const QString &family);
