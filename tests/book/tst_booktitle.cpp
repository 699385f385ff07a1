// What a book's file name says of its title and author.

#include "book/BookTitle.h"

#include <QTest>

using namespace txtmerge;

// Runs a table of file names through TitleAndAuthorOfName and compares the title and author it
// returns. Qt Test pairs the two slots by the _data suffix and runs the second once for each row
// of the first.
class TestBookTitle final : public QObject
{
    Q_OBJECT
private slots:
    void titleAndAuthorOfName_data();
    void titleAndAuthorOfName();
};

void TestBookTitle::titleAndAuthorOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::newRow("marks and author") << "《书名》作者：某某" << "书名" << "某某";
    // The blanks around the author are expected to be dropped, the trailing one too.
    QTest::newRow("marks, blank, ASCII colon") << "《書名》 作者: 某某 " << "書名" << "某某";
    QTest::newRow("marks alone") << "《书名》" << "书名" << "";
    QTest::newRow("title, blank, author") << "书名 作者：某某" << "书名" << "某某";
    QTest::newRow("title and author, no blank") << "书名作者：某某" << "书名" << "某某";
    QTest::newRow("plain name") << "merged" << "merged" << "";
    // Marks come off only when nothing but an author follows them; otherwise the whole name stays
    // the title.
    QTest::newRow("marks with more after them") << "《书名》全集" << "《书名》全集" << "";
    QTest::newRow("no title before the author") << "作者：某某" << "作者：某某" << "";
    // An empty title is not split off: the name stays whole and the author empty.
    QTest::newRow("empty marks") << "《》作者：某某" << "《》作者：某某" << "";
}

void TestBookTitle::titleAndAuthorOfName()
{
    // Each variable must match its column in name and type.
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, author);
    const TitleAndAuthor parts = TitleAndAuthorOfName(name);
    QCOMPARE(parts.title, title);
    QCOMPARE(parts.author, author);
}

QTEST_GUILESS_MAIN(TestBookTitle)
#include "tst_booktitle.moc"
