#include "ChapterMarks.h"

#include "base/NativePath.h"
#include "ChapterProblemText.h"
#include "chapters/ChapterCheck.h"
#include "filelist/FileGridModel.h"

#include <QThread>
#include <QTimer>

namespace txtmerge {

namespace {
// Long enough to take a drop's batches of rows (one each 20 ms) as one change, short enough to
// feel at once.
constexpr int settleMs = 150;
} // namespace

ChapterMarks::ChapterMarks(FileGridModel* grid, QObject* parent)
    : QObject(parent), m_grid(grid), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, &ChapterMarks::start);
    connect(grid, &QAbstractItemModel::rowsInserted, this, &ChapterMarks::listChanged);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, &ChapterMarks::listChanged);
    connect(grid, &QAbstractItemModel::rowsMoved, this, &ChapterMarks::listChanged);
    connect(grid, &QAbstractItemModel::layoutChanged, this, &ChapterMarks::listChanged);
    connect(grid, &QAbstractItemModel::modelReset, this, &ChapterMarks::listChanged);
    // A row's name or folder written anew names another file; the numbers and the notes do not.
    connect(grid, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if ((roles.isEmpty() || roles.contains(Qt::DisplayRole)) &&
                    from.column() <= FileGridModel::FolderColumn &&
                    to.column() >= FileGridModel::NameColumn)
                    listChanged();
            });
}

ChapterMarks::~ChapterMarks()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

void ChapterMarks::setEncoding(const TextEncoding* encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    listChanged();
}

bool ChapterMarks::idle() const
{
    return !m_settle->isActive() && !m_thread && !m_again;
}

void ChapterMarks::listChanged()
{
    if (m_thread)
        m_cancel->store(true); // its list is gone
    m_settle->start();
    emit stale();
}

void ChapterMarks::start()
{
    if (m_thread) {
        m_again = true; // once the cancelled run has stopped
        return;
    }
    QList<ChapterFile> files;
    QStringList names;
    for (int file = 0; file < m_grid->fileCount(); ++file) {
        const QString name = m_grid->fileText(file, FileGridModel::NameColumn);
        QByteArray path = m_grid->fileNativePath(file);
        if (path.isEmpty())
            path = NativePath(m_grid->filePath(file));
        files.append({path, name});
        names << name;
    }
    if (files.size() < 2) { // nothing to compare: nothing to read
        finished({}, names);
        return;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto problems = std::make_shared<QList<ChapterProblem>>();
    const ChapterCheckOptions options{.encoding = m_encoding,
                                      .cancelled = [cancel] { return cancel->load(); }};
    m_cancel = cancel;
    m_thread = QThread::create([files, options, problems] {
        try {
            *problems = ChapterCheck::run(files, options);
        } catch (...) {
            // Out of memory or threads: no marks rather than no window.
        }
    });
    m_thread->setObjectName(QStringLiteral("chapter-marks")); // its name in top -H and gdb
    connect(m_thread, &QThread::finished, this, [this, cancel, problems, names] {
        m_thread->wait(); // finished comes just before the thread's very end
        delete m_thread;
        m_thread = nullptr;
        if (m_again) {
            m_again = false;
            start();
        } else if (!cancel->load()) {
            finished(*problems, names);
        }
        // A cancelled run with no check due: the settle timer starts the next one.
    });
    m_thread->start(QThread::LowPriority);
}

void ChapterMarks::finished(const QList<ChapterProblem>& problems, const QStringList& names)
{
    mark(problems, names);
    m_summary = ChapterProblemSummary(problems);
    emit checked(m_summary);
}

void ChapterMarks::mark(const QList<ChapterProblem>& problems, const QStringList& names)
{
    QList<QStringList> notes(m_grid->fileCount());
    for (const ChapterProblem& problem : problems)
        if (problem.file >= 0 && problem.file < notes.size())
            notes[problem.file] << ChapterProblemNote(problem, names);
    for (int file = 0; file < m_grid->fileCount(); ++file)
        m_grid->SetRowChapterNote(file + 1, notes[file].join(u'\n'));
}

} // namespace txtmerge
