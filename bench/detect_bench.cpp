// bench_detect: which encoding detection finds for each file, and whether the file then reads
// exactly as its original text.
//
//   bench_detect [--method combined|icu|uchardet] [--ansi CODEPAGE] [FILE [ORIGINAL]]...
//
// With no files, reads lines "FILE<TAB>ORIGINAL" from standard input. ORIGINAL is the text in
// UTF-8; without one only the encoding is printed. Prints "FILE<TAB>ENCODING<TAB>EXACT" per file,
// EXACT being 1, "~" (the same text up to the few characters where the vendors' tables of the
// code page differ, see withoutTableVariants), 0, or "-". "combined" goes the program's own way (DetectFileEncoding); "icu" and
// "uchardet" judge the first 64 KiB with one statistical detector only.

#include "io/FileEncodingDetection.h"
#include "encoding/AnsiCodePage.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingDetection.h"
#include "encoding/TextEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace txtmerge;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const TextEncoding& detect(const QString& path, const QString& method, int ansi)
{
    if (method == QLatin1String("combined"))
        return DetectFileEncoding(QFile::encodeName(path), ansi);
    const QByteArray all = readAll(path);
    const QByteArray sample = all.first(std::min<qsizetype>(all.size(), 65536));
    const bool complete = all.size() == sample.size();
    return *DetectEncoding(sample, complete, ansi,
                           method == QLatin1String("icu") ? CharsetStatistics::IcuOnly
                                                          : CharsetStatistics::UchardetOnly)
                .encoding;
}

// Where the vendors' tables of one code page disagree, the same bytes mean one of two
// characters: Python's JIS tables read Shift_JIS 81 60 as U+301C, Windows' (and so ICU's table of
// code page 932) as U+FF5E. A file read with the other table of its own encoding is named right
// and reads as its text, up to these pairs; each pair is folded to its first character.
QString withoutTableVariants(QString text)
{
    static constexpr char16_t pairs[][2] = {
        {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
        {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015}, {0xFF0F, 0x2215},
        {0x00A6, 0xFFE4},
    };
    for (QChar& c : text)
        for (const auto& pair : pairs)
            if (c.unicode() == pair[1])
                c = QChar(pair[0]);
    return text;
}

void judge(const QString& path, const QString& original, const QString& method, int ansi)
{
    QByteArray line = path.toLocal8Bit();
    try {
        const TextEncoding& encoding = detect(path, method, ansi);
        line += '\t' + CodePageEncodingName(encoding).toLatin1() + '\t';
        if (original.isEmpty()) {
            line += '-';
        } else {
            QByteArray bytes = readAll(path);
            if (bytes.startsWith(encoding.preamble()) && !encoding.preamble().isEmpty())
                bytes.remove(0, encoding.preamble().size());
            const QString read = encoding.GetString(bytes);
            const QString expected = QString::fromUtf8(readAll(original));
            line += read == expected                                     ? '1'
                    : withoutTableVariants(read) == withoutTableVariants(expected) ? '~'
                                                                                   : '0';
        }
    } catch (...) {
        line += "\tfailed\t0";
    }
    std::puts(line.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString method = QStringLiteral("combined");
    int ansi = SystemAnsiCodePage();
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--method"))
            method = args[1];
        else if (args[0] == QLatin1String("--ansi"))
            ansi = args[1].toInt();
        args.remove(0, 2);
    }
    if (args.isEmpty()) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            judge(parts[0], parts.value(1), method, ansi);
        }
    } else {
        for (qsizetype i = 0; i < args.size(); i += 2)
            judge(args[i], args.value(i + 1), method, ansi);
    }
    return 0;
}
