#pragma once

class QImage;

// The identity card dialog's card picture (resource 148, 400 x 506): a made-up card,
// its front face in the upper half and its back face in the lower half, with the
// printed labels beside the places the dialog fills in (姓名, 性别, 民族, 出生 年 月 日,
// 住址, 公民身份号码 on the front, 签发机关 and 有效期限 on the back) and an empty
// photo area on the right of the front face. The places are those of the dialog's
// field table; the labels end left of them.
void DrawIdCardTemplate(QImage &image);
