#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace txtmerge {

// Natural order of names, as people number chapters and parts: runs of digits compare by their
// value ("第2章" before "第10章", leading zeros not counted), full-width digits like ASCII ones,
// and runs of Chinese numerals ("第十二章", "第一百零三回", Traditional "兩" and "萬" too) by their
// value. The text between the numbers compares by the locale's collation, letter case ignored.
// Names that differ only in ways this order ignores compare equal.
int CompareNaturally(const QString& a, const QString& b);

// The length of the number text begins with, as this order reads numbers: a run of digits
// (ASCII or full-width) or a run of Chinese numerals ("十二", "一百零三", "兩萬"); 0 for none.
qsizetype NumberLength(QStringView text);

// The places (from 0) of names in natural order; equal names keep their order.
QList<int> NaturalOrderOf(const QStringList& names);

// Sorts names into natural order; equal names keep their order.
void SortNaturally(QStringList& names);

// File names given as the system's bytes, in natural order of the texts they are shown as
// (FileNameText); names that show alike keep their order.
QList<QByteArray> SortedNaturally(const QList<QByteArray>& names);

} // namespace txtmerge
