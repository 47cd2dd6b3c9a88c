/*
 * Finds the short name for a nation code by a linear search of a constant table; FillRecordTexts
 * uses it for the record's nation.
 */
#include "EthnicGroupName.h"

#include <string_view>

namespace {

struct EthnicGroup
{
    int code;
    std::u16string_view name;
};

// Codes run from 1 to 56 and then jump to 97 and 98, so a row's position cannot stand in for its
// code.
constexpr EthnicGroup kEthnicGroups[] = {
    {1, u"汉"},
    {2, u"蒙古"},
    {3, u"回"},
    {4, u"藏"},
    {5, u"维吾尔"},
    {6, u"苗"},
    {7, u"彝"},
    {8, u"壮"},
    {9, u"布依"},
    {10, u"朝鲜"},
    {11, u"满"},
    {12, u"侗"},
    {13, u"瑶"},
    {14, u"白"},
    {15, u"土家"},
    {16, u"哈尼"},
    {17, u"哈萨克"},
    {18, u"傣"},
    {19, u"黎"},
    {20, u"傈僳"},
    {21, u"佤"},
    {22, u"畲"},
    {23, u"高山"},
    {24, u"拉祜"},
    {25, u"水"},
    {26, u"东乡"},
    {27, u"纳西"},
    {28, u"景颇"},
    {29, u"柯尔克孜"},
    {30, u"土"},
    {31, u"达斡尔"},
    {32, u"仫佬"},
    {33, u"羌"},
    {34, u"布朗"},
    {35, u"撒拉"},
    {36, u"毛南"},
    {37, u"仡佬"},
    {38, u"锡伯"},
    {39, u"阿昌"},
    {40, u"普米"},
    {41, u"塔吉克"},
    {42, u"怒"},
    {43, u"乌孜别克"},
    {44, u"俄罗斯"},
    {45, u"鄂温克"},
    {46, u"德昂"},
    {47, u"保安"},
    {48, u"裕固"},
    {49, u"京"},
    {50, u"塔塔尔"},
    {51, u"独龙"},
    {52, u"鄂伦春"},
    {53, u"赫哲"},
    {54, u"门巴"},
    {55, u"珞巴"},
    {56, u"基诺"},
    {97, u"其他"},
    {98, u"外国血统中国籍人士"},
};

} // namespace

QString EthnicGroupName(int code)
{
    // The first match wins, so codes must stay unique. Code 0, which FillRecordTexts passes when
    // the field has no leading digit, matches no row and gives an empty name.
    for (const EthnicGroup &group : kEthnicGroups)
        if (group.code == code)
            return QString::fromUtf16(group.name.data(), static_cast<qsizetype>(group.name.size()));
    return {};
}
