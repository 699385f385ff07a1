#pragma once

// The reference for the cleanup's folding: what ICU's NFKC (with case folding in the plain form)
// makes of a whole text in one call, white space left out in the plain form, with none of the
// program's own tables or fast paths.

#include "rules/CleanupFolding.h"

#include <QString>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace txtmerge {

inline QString icuFolded(const QString& text, FoldedLine::Form form)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = form == FoldedLine::Form::Plain
                                             ? icu::Normalizer2::getNFKCCasefoldInstance(status)
                                             : icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString out;
    normalizer->normalize(
        icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size())), out,
        status);
    QString result;
    for (int32_t i = 0; i < out.length();) {
        const UChar32 c = out.char32At(i);
        if (!(form == FoldedLine::Form::Plain && u_isUWhiteSpace(c)))
            for (int32_t unit = i; unit < i + U16_LENGTH(c); ++unit)
                result += QChar(out.charAt(unit));
        i += U16_LENGTH(c);
    }
    return result;
}

} // namespace txtmerge
