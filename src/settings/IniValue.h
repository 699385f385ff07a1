#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace txtmerge {

// How one value of the settings file is stored as text and read back.

// The longest text a read gives back, in UTF-16 units; a longer stored value is cut.
inline constexpr qsizetype MaxIniTextLength = 2047;

// The blanks the reader ignores around names and values: space and tab.
bool isIniBlank(QChar c);
QStringView trimIniBlanks(QStringView text);

// The text a read gives for what follows the equals sign: without the blanks around it, without
// one enclosing pair of single or double quotes, and at most MaxIniTextLength units of it.
QString readableIniValue(QStringView stored);

// What to put after the equals sign so that readableIniValue gives the value back exactly (up to
// the length cut). A value that the reader would change, one with blanks at either end or one
// that begins and ends with the same quote, is stored inside double quotes.
QString storableIniValue(const QString& value);

// A 32-bit signed number: optional leading spaces, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after them. Hexadecimal
// digits give the magnitude like decimal ones do, so "$FFFFFFFF" is out of range. Anything else,
// the empty text and numbers out of range included, gives nullopt.
std::optional<qint32> parseIniInteger(QStringView text);

} // namespace txtmerge
