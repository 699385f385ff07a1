#pragma once

#include "BookCover.h"

#include <QString>

namespace txtmerge {

// The size of a made cover, in the proportions of a printed novel and as large as stores ask.
constexpr int madeCoverWidth = 1200;
constexpr int madeCoverHeight = 1800;
// What drawing one holds at its peak: its pixels, the JPEG made of them and the glyphs' cache.
constexpr std::uint64_t madeCoverBytes = std::uint64_t(12) << 20;

// A cover drawn from the title, the author below it and, for one book of a series, the part's
// label below that (none when empty): a JPEG image, the title in large type, as large as fits,
// in the CJK font the package depends on (WenQuanYi Micro Hei, or a Noto CJK font in the
// language's forms), any character it lacks in another font that has it. Its colour comes from
// the title, so that a shelf of them is told apart at a glance. What no font can draw (a
// control character) is drawn as U+FFFD. language: a BCP 47 tag, for the forms of the Chinese
// characters; empty when not known. Needs a QGuiApplication (the offscreen platform will do);
// any thread.
CoverImage MadeCover(const QString& title, const QString& author, const QString& language = {},
                     const QString& part = {});

} // namespace txtmerge
