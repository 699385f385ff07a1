/*
 * Picks one cover source and returns its thumbnail. A chosen image is final, even when it fails.
 * Otherwise the names in coverNamesBeside are tried in order beside the first file, and the first
 * readable one wins; when none is, or none was looked for, a cover is made from title and author.
 */
#include "CoverPreview.h"

#include "base/NativePath.h"
#include "book/BookCover.h"
#include "book/BookLanguage.h"
#include "book/MadeCover.h"
#include "text/FileNameText.h"
#include "text/ScriptCount.h"

#include <QLocale>

#include <optional>
#include <sys/stat.h>

namespace txtmerge {

CoverPreviewImage PreviewCover(const CoverPreviewRequest& request, QSize size)
{
    CoverPreviewImage preview;
    if (request.cover == BookOptions::Cover::Image) {
        preview.source = BookOptions::Cover::Image;
        preview.file = FileNameText(NativeFileName(request.image));
        const std::optional<CoverImage> cover = ReadCoverImage(request.image, preview.error);
        if (cover)
            preview.image = CoverThumbnail(*cover, size);
        // The file could be read but gave no thumbnail, so ReadCoverImage() left no reason and one
        // is set here.
        if (cover && preview.image.isNull())
            preview.error = QStringLiteral("A damaged image");
        return preview;
    }
    if (request.cover == BookOptions::Cover::Found && !request.firstFile.isEmpty()) {
        const QByteArray folder = NativeFolder(request.firstFile);
        for (const char* name : coverNamesBeside) {
            const QByteArray path = folder + name;
            struct stat status;
            // lstat does not follow links, so a dangling link counts as present and its refusal is
            // listed, while a name that is absent is passed over silently.
            if (::lstat(path.constData(), &status) != 0)
                continue;
            QString error;
            if (const std::optional<CoverImage> cover =
                    ReadCoverImage(path, error, FileOrigin::Found)) {
                preview.source = BookOptions::Cover::Found;
                preview.file = QLatin1String(name);
                preview.image = CoverThumbnail(*cover, size);
                return preview;
            }
            preview.refused << QLatin1String(name) + QStringLiteral(": ") + error;
        }
    }
    ScriptCount script;
    // Title and author are counted together, so the language given to MadeCover() rests on both.
    const QByteArray named = (request.title + u' ' + request.author).toUtf8();
    script.add(named.constData(), std::size_t(named.size()));
    preview.source = BookOptions::Cover::Made;
    preview.image = CoverThumbnail(
        MadeCover(request.title, request.author, LanguageOfText(script, QLocale().bcp47Name())),
        size);
    return preview;
}

} // namespace txtmerge
