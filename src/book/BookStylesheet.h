#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <optional>

namespace txtmerge {

// How a block of text lines up: both edges (justified), or one of them, or centred.
enum class TextAlign
{
    Justify,
    Left,
    Center,
    Right
};

// What the user chose of the book's layout; what is not chosen is the language's own (see
// TypographyFor). Every field has its default, so that the window and the command line fill in
// only what they offer.
struct BookLayout
{
    std::optional<double> firstLineIndent;  // em; unset: 2 for Chinese and Japanese, else 0
    std::optional<double> paragraphSpacing; // em below each; unset: 0 for them, else 0.6
    std::optional<double> lineHeight;       // times the font's size; unset: 1.6
    std::optional<TextAlign> textAlign;     // unset: justified for them, else left
    TextAlign headingAlign = TextAlign::Center;
    // A run of blank lines between two paragraphs is kept as a scene break (a blank line's
    // room, <hr class="scene"/>); else blank lines are dropped.
    bool sceneBreaks = false;

    bool operator==(const BookLayout&) const = default;
};

// How the book's text is laid out, as its stylesheet says it.
struct BookTypography
{
    double firstLineIndent = 0;    // em
    double paragraphSpacing = 0.6; // em below each paragraph
    double lineHeight = 1.6;
    TextAlign textAlign = TextAlign::Left;
    TextAlign headingAlign = TextAlign::Center;
    // Lines top to bottom, right to left.
    bool vertical = false;
    // The embedded font the text is set in, from the stylesheet's folder; none when empty.
    QByteArray font;
};

// The layout a book in the language gets, with what the user chose in place of its own:
// Chinese and Japanese indent the first line of a paragraph by two characters, leave no space
// between paragraphs and justify their lines.
BookTypography TypographyFor(const QString& language, bool vertical, const BookLayout& chosen = {});

// The book's stylesheet: the text's margins and lines, the headings of chapters (each from a new
// page) and sections, the lists of the contents, the paragraphs, scene breaks and the writing
// direction; then extra, the user's own stylesheet, which may override any of it.
QByteArray Stylesheet(const BookTypography& typography, const QByteArray& extra = {});

// The most a stylesheet of the user's may hold.
constexpr std::uint64_t mostStylesheetBytes = std::uint64_t(1) << 20;

// A stylesheet of the user's at path (the system's bytes), read as ReadWholeFile reads a file
// the user named: UTF-8 text of at most a megabyte, without a NUL. nullopt with the reason when
// it cannot be read or is not such a text (a reader would drop a stylesheet in another encoding,
// and epubcheck refuses the book).
std::optional<QByteArray> ReadStylesheet(const QByteArray& path, QString& error);

} // namespace txtmerge
