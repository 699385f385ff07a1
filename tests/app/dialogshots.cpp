// Takes the book options and rules dialogs' screenshots for the documentation
// (docs/make-dialog-screenshots.sh runs it on a private X server): the real window with a novel's chapter files listed and
// ".epub" chosen, the cleanup rules stored as a user keeps them (the shipped presets
// "watermarks" and "title-suffixes"), the dialog opened from the window as its menu item opens
// it. rules-dialog.png is its heading page, rules-preview.png the preview of the listed files
// with the lines the cleanup changes; book-options.png is 书籍选项… for the same files, with
// its made cover drawn. Each is the dialog's frame as the X server shows it.
//   txtmerge_dialogshots OUTPUT-FOLDER

#include "app/TfrmMain.h"
#include "app/Translations.h"
#include "dialogs/BookOptionsDialog.h"
#include "dialogs/RulesDialog.h"
#include "dialogs/RulesPreview.h"
#include "dialogs/StoredRules.h"
#include "rules/ReplaceRuleFile.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <cstdio>

using namespace txtmerge;

namespace {

// The dialog with its window manager's frame, as the screen shows it.
bool shoot(QWidget& dialog, const QString& path)
{
    QTest::qWait(500); // the window manager has framed it and the tables have settled
    const QRect frame = dialog.frameGeometry();
    const QPixmap shot =
        dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull() || !shot.save(path, "PNG"))
        return false;
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    InstallTranslations(app, WindowLanguageFor(QLocale().uiLanguages()));
    WindowFixture fixture;
    TfrmMain window;
    if (!showWindow(window))
        return 1;

    // Three chapter files of a novel as sites hand them out: a watermark in the text, a line
    // asking for the next page, a title suffix, the title repeated as the first line.
    const std::pair<const char*, QByteArray> texts[] = {
        {"001.txt", "第一卷 山居\n第1章 初到\n第1章 初到\n　　山里很静，只有风声。\n"
                    "　　他放下行李，推开了窗。ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n"
                    "本章未完，请点击下一页继续阅读\n　　夜里下起了雨。\n"},
        {"002.txt", "第2章 雨夜（求月票）\n　　雨下了一夜。\n　　天亮时，院子里积满了水。\n"
                    "请记住本站域名：www.example.com\n"},
        {"003.txt", "第二卷 离山\n第3章 远行\n第3章 远行\n　　他走了很远的路。\n"
                    "　　山路尽头是一条河。ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n"},
    };
    QStringList files;
    for (const auto& [name, text] : texts) {
        files << fixture.filePath(QString::fromUtf8(name));
        writeBytes(files.last(), text);
    }
    control<QComboBox>(window, "chkEncode")->setCurrentText(QStringLiteral("UTF-8"));
    control<QLineEdit>(window, "edtOutputFolder")->setText(fixture.filePath(QString()));
    control<QLineEdit>(window, "edtOutputName")->setText(QStringLiteral("《山居》作者：某某"));
    dropFiles(window, files);
    control<QComboBox>(window, "cbbFileType")->setCurrentText(QStringLiteral(".epub"));

    std::vector<ReplaceRule> cleanup;
    for (const char* preset : {"watermarks", "title-suffixes"}) {
        QString error;
        const std::optional<std::vector<ReplaceRule>> rules = ReadReplaceRules(preset, error);
        if (!rules) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        cleanup.insert(cleanup.end(), rules->begin(), rules->end());
    }
    QString error;
    if (!window.rules().storeCleanupRules(cleanup, true, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    window.miRulesClick();
    if (!QTest::qWaitFor([&] { return window.rulesDialog() && window.rulesDialog()->isVisible(); }))
        return 1;
    RulesDialog& dialog = *window.rulesDialog();
    if (!shoot(dialog, out + QStringLiteral("/rules-dialog.png")))
        return 1;
    dialog.showPreview();
    if (!QTest::qWaitFor([&] { return !dialog.preview()->running(); }, 30000))
        return 1;
    // Room for the changes as for the headings.
    if (auto* lists = dialog.findChild<QSplitter*>(QStringLiteral("splPreview")))
        lists->setSizes({1, 1});
    if (!shoot(dialog, out + QStringLiteral("/rules-preview.png")))
        return 1;
    dialog.reject();
    if (!QTest::qWaitFor([&] { return !window.rulesDialog(); }))
        return 1;

    window.miBookOptionsClick();
    if (!QTest::qWaitFor(
            [&] { return window.bookOptionsDialog() && window.bookOptionsDialog()->isVisible(); }))
        return 1;
    BookOptionsDialog& book = *window.bookOptionsDialog();
    if (!QTest::qWaitFor([&] { return book.idle(); }, 30000)) // the cover's preview is drawn
        return 1;
    return shoot(book, out + QStringLiteral("/book-options.png")) ? 0 : 1;
}
