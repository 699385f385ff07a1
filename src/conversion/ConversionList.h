#pragma once

#include <QList>
#include <QStringList>

namespace txtmerge {

// One of the conversions between Simplified and Traditional Chinese that OpenCC ships: the name
// of its configuration (s2t, t2s, s2twp, ...) and what it does in the window's words, which the
// window translates in the context "txtmerge::TfrmMain".
struct Conversion
{
    const char* name;
    const char* words;
};

// Every conversion, in the order a user meets them: the usual directions first. The one list
// that the window's choices, the command line's --convert and its help are made from.
const QList<Conversion>& Conversions();

// Their names, in that order.
const QStringList& ConversionNames();

} // namespace txtmerge
