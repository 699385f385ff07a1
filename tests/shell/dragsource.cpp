// A second program for the drop tests: a small window that, on a press of the left button,
// drags the files named on its command line as a list of file addresses (text/uri-list), in
// the order given. An argument may be a path, or a file address already percent-encoded
// ("file:///tmp/%B5%DA.txt"), which is sent as it is: a name that is not UTF-8 cannot come
// through the command line's text, but its address can. Its window sits in the top-left corner of
// the screen, clear of the window under test, which is centred.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>


namespace {

class DragSource final : public QLabel
{
public:
    explicit DragSource(const QList<QUrl>& urls) : m_urls(urls)
    {
        setWindowTitle(QStringLiteral("txtmerge drag source"));
        setText(QStringLiteral("%1 files").arg(urls.size()));
        setAlignment(Qt::AlignCenter);
        setGeometry(20, 40, 220, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& path : app.arguments().mid(1))
        urls << (path.startsWith(QLatin1String("file://")) ? QUrl::fromEncoded(path.toLatin1())
                                                           : QUrl::fromLocalFile(path));
    DragSource source(urls);
    source.show();
    return app.exec();
}
