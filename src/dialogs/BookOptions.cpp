/*
 * Carries a book's options between the BookOptions struct, the text values of the [Book] section
 * and the fields of a MergeJob. Reading takes the keys one by one and replaces what it can't use
 * with a default, so a damaged value never spoils its neighbours. Writing puts the new and the
 * earlier options through the same storedForm and compares the two lists entry by entry. The word
 * tables serve both directions, so a word that is written can be read back.
 */
#include "BookOptions.h"

#include "base/NativePath.h"
#include "settings/IniHelper.h"

#include <cmath>
#include <optional>

namespace txtmerge {

namespace {

const QString section = QStringLiteral("Book");

// Values are held as int so that one pair of templates serves three enum types; callers cast back
// to the enum.
struct Word
{
    const char* text;
    int value;
};

constexpr Word coverWords[] = {{"found", int(BookOptions::Cover::Found)},
                               {"made", int(BookOptions::Cover::Made)},
                               {"image", int(BookOptions::Cover::Image)}};
constexpr Word alignWords[] = {{"justify", int(TextAlign::Justify)},
                               {"left", int(TextAlign::Left)},
                               {"center", int(TextAlign::Center)},
                               {"right", int(TextAlign::Right)}};
constexpr Word splitWords[] = {{"none", int(MergeJob::Split::None)},
                               {"volumes", int(MergeJob::Split::Volumes)},
                               {"chapters", int(MergeJob::Split::Chapters)}};

// Case is ignored, so a hand-edited "MADE" in coverWords still gives 1, Cover::Made. An unlisted
// word gives nullopt, and the caller picks the default.
template <std::size_t n> std::optional<int> valueOf(const Word (&words)[n], const QString& text)
{
    for (const Word& word : words)
        if (text.compare(QLatin1String(word.text), Qt::CaseInsensitive) == 0)
            return word.value;
    return std::nullopt;
}

template <std::size_t n> QString wordOf(const Word (&words)[n], int value)
{
    for (const Word& word : words)
        if (word.value == value)
            return QLatin1String(word.text);
    return {};
}

// A number within its bounds, as C writes it; none for anything else.
std::optional<double> measureOf(const QString& text, LayoutBounds bounds)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < bounds.least || number > bounds.most)
        return std::nullopt;
    return number;
}

QString measureText(const std::optional<double>& measure)
{
    // An unset measure becomes empty text, which measureOf turns back into nullopt. A set one is
    // written with up to six significant digits: 1.25 gives "1.25".
    return measure ? QString::number(*measure) : QString();
}

QString alignText(const std::optional<TextAlign>& align)
{
    return align ? wordOf(alignWords, int(*align)) : QString();
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The keys and their values as stored, in the order they are written.
struct Stored
{
    const char* key;
    QString value;
    bool storable = true; // a path of bytes that are not UTF-8 is not
};

QString pathText(const QByteArray& path)
{
    // Bytes that are not UTF-8 turn into replacement characters here, and the path could not be
    // recovered from them; storedForm marks such a path as not storable.
    return QString::fromUtf8(path);
}

std::vector<Stored> storedForm(const BookOptions& options)
{
    // The list has the same keys in the same order whatever the options hold; WriteBookOptions
    // depends on that when it pairs entries by index.
    const BookLayout& layout = options.layout;
    return {
        {"Cover", wordOf(coverWords, int(options.cover))},
        {"CoverImage", pathText(options.coverImage), IsUtf8Name(options.coverImage)},
        {"Vertical", flagText(options.vertical)},
        {"Indent", measureText(layout.firstLineIndent)},
        {"ParagraphSpacing", measureText(layout.paragraphSpacing)},
        {"LineHeight", measureText(layout.lineHeight)},
        {"TextAlign", alignText(layout.textAlign)},
        {"HeadingAlign", alignText(layout.headingAlign)},
        {"SceneBreaks", flagText(layout.sceneBreaks)},
        {"Css", pathText(options.stylesheet), IsUtf8Name(options.stylesheet)},
        {"Font", pathText(options.font), IsUtf8Name(options.font)},
        {"FontIndex", QString::number(options.fontFace)},
        {"Split", wordOf(splitWords, int(options.split))},
        {"SplitEvery", QString::number(options.splitChapters)},
    };
}

} // namespace

BookOptions ReadBookOptions(const QString& fileName)
{
    const auto text = [&](const char* key) {
        return ReadIniString(section, QLatin1String(key), QString(), fileName);
    };
    const auto flag = [&](const char* key) {
        return ReadIniBool(section, QLatin1String(key), false, fileName);
    };
    BookOptions options;
    options.cover = BookOptions::Cover(valueOf(coverWords, text("Cover")).value_or(0));
    options.coverImage = NativePath(text("CoverImage"));
    // Image without a path has nothing to show, so it falls back to Found. A path stored beside
    // another choice is kept.
    if (options.cover == BookOptions::Cover::Image && options.coverImage.isEmpty())
        options.cover = BookOptions::Cover::Found;
    options.vertical = flag("Vertical");
    BookLayout& layout = options.layout;
    layout.firstLineIndent = measureOf(text("Indent"), indentBounds);
    layout.paragraphSpacing = measureOf(text("ParagraphSpacing"), spacingBounds);
    layout.lineHeight = measureOf(text("LineHeight"), lineHeightBounds);
    // With no usable word the alignment stays as BookLayout initialises it.
    if (const std::optional<int> align = valueOf(alignWords, text("TextAlign")))
        layout.textAlign = TextAlign(*align);
    if (const std::optional<int> align = valueOf(alignWords, text("HeadingAlign")))
        layout.headingAlign = TextAlign(*align);
    layout.sceneBreaks = flag("SceneBreaks");
    options.stylesheet = NativePath(text("Css"));
    options.font = NativePath(text("Font"));
    const qint32 face = ReadIniInteger(section, QStringLiteral("FontIndex"), 0, fileName);
    // An index out of range becomes 0, not the nearest bound: 10000 gives 0, not 9999. SplitEvery
    // below goes back to 10 in the same way.
    options.fontFace = face >= 0 && unsigned(face) <= mostFontFace ? unsigned(face) : 0;
    options.split = MergeJob::Split(valueOf(splitWords, text("Split")).value_or(0));
    const qint32 chapters = ReadIniInteger(section, QStringLiteral("SplitEvery"), 10, fileName);
    options.splitChapters =
        chapters >= 1 && unsigned(chapters) <= mostSplitChapters ? unsigned(chapters) : 10;
    return options;
}

bool WriteBookOptions(const BookOptions& options, const BookOptions& before,
                      const QString& fileName)
{
    const std::vector<Stored> now = storedForm(options);
    const std::vector<Stored> was = storedForm(before);
    bool written = true;
    // The write stands left of && so that a failed key does not stop the later ones from being
    // written; the result still ends up false.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].storable && now[i].value != was[i].value)
            written = WriteIniString(section, QLatin1String(now[i].key), now[i].value, fileName) &&
                      written;
    return written;
}

TitleAndAuthor BookNamesOf(const BookOptions& options, const QString& outputName)
{
    // Without the empty test, an empty output name would match an empty namedFor and count as
    // names the user gave.
    if (!options.namedFor.isEmpty() && options.namedFor == outputName)
        return {options.title, options.author};
    return TitleAndAuthorOfName(outputName);
}

void ApplyBookOptions(const BookOptions& options, const QString& outputName, MergeJob& job)
{
    const TitleAndAuthor names = BookNamesOf(options, outputName);
    job.bookTitle = names.title;
    job.bookAuthor = names.author;
    job.bookCover = options.cover == BookOptions::Cover::Image ? options.coverImage : QByteArray();
    job.bookCoverMade = options.cover == BookOptions::Cover::Made;
    job.bookVertical = options.vertical;
    job.bookLayout = options.layout;
    job.bookStylesheet = options.stylesheet;
    job.bookFont = options.font;
    // Settings that depend on another choice are neutralised without it: a face index of 3 with no
    // font gives 0, and 10 chapters with Split::Volumes gives 0.
    job.bookFontFace = options.font.isEmpty() ? 0 : options.fontFace;
    job.bookSplit = options.split;
    job.bookSplitChapters = options.split == MergeJob::Split::Chapters ? options.splitChapters : 0;
}

} // namespace txtmerge
