#pragma once

#include "book/BookStylesheet.h"
#include "book/BookTitle.h"
#include "merge/MergeJob.h"

#include <QByteArray>
#include <QString>

namespace txtmerge {

// What the window's book options (书籍选项) choose for a book, as the command line's options
// choose it. All but the title and the author are remembered in the settings file, under
// [Book] (see ReadBookOptions); the title and the author belong to one book, and are the
// output name's unless the user gave others for that name.
struct BookOptions
{
    // The title and the author the user gave, for the output name they were given for; none
    // when namedFor is empty.
    QString title;
    QString author;
    QString namedFor;

    // The cover: the image found beside the first file (cover.jpg, cover.png), else one made;
    // one made whatever is there (--made-cover); or the image chosen (--cover).
    enum class Cover
    {
        Found,
        Made,
        Image
    };
    Cover cover = Cover::Found;
    QByteArray coverImage; // the system's bytes; for Image

    bool vertical = false;                         // --vertical
    BookLayout layout;                             // --indent … --scene-breaks
    QByteArray stylesheet;                         // --css, the system's bytes; none when empty
    QByteArray font;                               // --font, the system's bytes; none when empty
    unsigned fontFace = 0;                         // --font-index
    MergeJob::Split split = MergeJob::Split::None; // --split volumes, --split-every
    unsigned splitChapters = 10;

    bool operator==(const BookOptions&) const = default;
};

// The bounds of the layout's numbers, as the command line takes them.
struct LayoutBounds
{
    double least;
    double most;
};
inline constexpr LayoutBounds indentBounds{0, 10};
inline constexpr LayoutBounds spacingBounds{0, 5};
inline constexpr LayoutBounds lineHeightBounds{1, 4};
inline constexpr unsigned mostSplitChapters = 1'000'000;
inline constexpr unsigned mostFontFace = 9999;

// The options stored in the settings file fileName, section [Book]: Cover (found, made or
// image), CoverImage, Vertical, Indent, ParagraphSpacing, LineHeight (a number as C writes it,
// empty for the language's), TextAlign (empty, justify, left, center or right), HeadingAlign,
// SceneBreaks, Css, Font, FontIndex, Split (none, volumes or chapters) and SplitEvery. A value
// that is absent or not one of these gives the default; a path is kept as it reads.
BookOptions ReadBookOptions(const QString& fileName);
// Writes the keys whose values differ from before's, and no other: the file keeps the bytes of
// every key left as it was. A path whose bytes are not UTF-8 is not stored (the file holds
// text); its key keeps what it held. False when a write failed.
bool WriteBookOptions(const BookOptions& options, const BookOptions& before,
                      const QString& fileName);

// The title and the author a book of that output name gets: the user's, given for that very
// name, else what the name says (see TitleAndAuthorOfName).
TitleAndAuthor BookNamesOf(const BookOptions& options, const QString& outputName);

// Puts the options into a job as the command line's options put theirs.
void ApplyBookOptions(const BookOptions& options, const QString& outputName, MergeJob& job);

} // namespace txtmerge
