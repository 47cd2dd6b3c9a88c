#pragma once

#include <QString>

// The short name (without "族") of the ethnic group with the given two-digit code of
// the national standard; empty for every code outside the table (0, 57 to 96, 99 and
// above, negative).
QString EthnicGroupName(int code);
