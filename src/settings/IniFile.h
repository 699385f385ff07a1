#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace txtmerge {

// A settings file held as its lines, read and changed one key at a time.
//
// A section begins with a line whose first non-blank character is "[", its name running to the
// last "]" (or the line's end); a key line holds the key, "=" and the value; lines beginning with
// ";" or "#" are comments. Names match regardless of letter case and of the blanks around them.
// A line ends at LF, CR LF or a lone CR.
//
// Every line keeps its bytes as they were read, and only the one line a write changes or adds is
// encoded anew. Comments, other sections, unknown keys, line breaks and even bytes that are not
// text in the file's encoding therefore come back out exactly as they went in.
class IniFile
{
public:
    enum class Encoding
    {
        Utf8,
        Utf16LE
    };

    // Bytes that begin with a UTF-16 little-endian mark are UTF-16LE (a dangling last byte, half
    // a character, is dropped); all others are UTF-8, with the UTF-8 mark kept when there is one.
    // No bytes make a new file: UTF-8 without a mark, lines ending in LF.
    explicit IniFile(const QByteArray& bytes = QByteArray());

    Encoding encoding() const { return m_encoding; }
    QByteArray bytes() const;

    // Names that a key line or a section line can hold so that a read finds them again. A name
    // is passed without blanks around it, which the lookups ignore anyway.
    static bool isUsableSectionName(QStringView name);
    static bool isUsableKeyName(QStringView name);
    // Whether a value (as stored after the equals sign) fits on one line and in the encoding.
    bool canStore(QStringView storedValue) const;

    // The text after the equals sign of the first line with this key in any section of this
    // name, as it stands; nullopt when there is none.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Puts "key=storedValue" in place of that first line, keeping the file's spelling of the
    // key and the line's own line break. Without one, the line goes at the end of the first
    // section of this name (after its last line that is neither blank nor a comment), or, without
    // such a section, a new section goes at the end of the file.
    void setValue(QStringView section, QStringView key, QStringView storedValue);

private:
    struct Line
    {
        QByteArray content;   // bytes without the line break
        QByteArray lineBreak; // the line's own break; empty for a last line without one
        QString text;         // content decoded
    };

    QByteArray encode(QStringView text) const;
    QString decode(const QByteArray& content) const;
    void split(const QByteArray& bytes, qsizetype start);
    Line newLine(const QString& text) const;
    void insertLine(qsizetype at, const QString& text);

    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_mark;
    QString m_lineBreak = QStringLiteral("\n"); // for new lines: the file's first line break
    QList<Line> m_lines;
};

} // namespace txtmerge
