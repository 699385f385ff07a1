#pragma once

#include <QString>
#include <QStringList>

namespace txtmerge {

// Natural order of names, as people number chapters and parts: runs of digits compare by their
// value ("第2章" before "第10章", leading zeros not counted), full-width digits like ASCII ones,
// and runs of Chinese numerals ("第十二章", "第一百零三回") by their value too. The text between
// the numbers compares by the locale's collation, letter case ignored. Names that differ only in
// ways this order ignores compare equal.
int CompareNaturally(const QString& a, const QString& b);

// Sorts names into natural order; equal names keep their order.
void SortNaturally(QStringList& names);

} // namespace txtmerge
