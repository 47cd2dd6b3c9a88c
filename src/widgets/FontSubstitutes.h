#pragma once

// The interface names Windows font faces ("微软雅黑", "宋体", "黑体"). Maps them once,
// at start-up before any window is made, to the Noto CJK faces of the Linux desktop,
// so Chinese text never falls back to a face without the glyphs. Safe to call again.
void InstallFontSubstitutes();
