#pragma once

#include "merge/MergeJob.h"

#include <QByteArray>
#include <QDialog>

#include <QPointer>

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace txtmerge {

class CleanupRuleDialog;
class CleanupRulesModel;
class HeadingRulesModel;
class RulesPreview;
class StoredRules;

// 章节与清理规则: the rules a book's structure comes from, and what they make of the listed
// files before the merge. The heading rules (each switched on or off, with its name, kind and
// examples); the cleanup rules (added, changed, removed, switched on or off, imported from and
// exported to legado's files) with the choice to drop a chapter's first line that repeats its
// title; a preview of the listed files by the rules as the dialog shows them: the rule the book
// would use, each heading it finds with its level, each line the cleanup changes. The rules are
// stored when the dialog is accepted, and apply to the window's next book.
class RulesDialog final : public QDialog
{
    Q_OBJECT
public:
    // rules: the window's, stored on accept. takeJob: the job the window would merge now, for
    // the preview (its files, encoding and conversion); the dialog puts its own rules in.
    RulesDialog(StoredRules& rules, std::function<MergeJob()> takeJob, QWidget* parent = nullptr);
    ~RulesDialog() override;

    HeadingRulesModel* headingRules() const { return m_heading; }
    CleanupRulesModel* cleanupRules() const { return m_cleanup; }
    // The rule being added or changed, while its dialog is open.
    CleanupRuleDialog* cleanupRuleDialog() const;
    // Adds the rules of a file in legado's replace-rule format after those listed, as the
    // import button does once a file is chosen. A file that cannot be read, is malformed or
    // holds a rule that does not compile changes nothing: the page says why, naming the rule.
    bool importCleanupRules(const QByteArray& path);
    // Writes the listed cleanup rules to a file in that format, as the export button does.
    bool exportCleanupRules(const QByteArray& path);
    // What the cleanup page last said about an import or an export.
    QString cleanupNote() const;
    RulesPreview* preview() const { return m_preview; }
    // Shows the preview's page, and previews the files by the rules as they stand.
    void showPreview();
    // Previews the listed files again.
    void refreshPreview();
    // Why the rules could not be stored when the dialog was accepted; empty when they were.
    QString storeError() const { return m_storeError; }

    void accept() override;

private:
    QWidget* makeHeadingPage();
    QWidget* makeCleanupPage();
    void editCleanupRule(int row); // -1 adds one
    void tellCleanup(const QString& text, bool problem);
    QWidget* makePreviewPage();
    void rulesChanged();
    void previewFinished();
    void showProgress();

    StoredRules& m_rules;
    std::function<MergeJob()> m_takeJob;
    HeadingRulesModel* m_heading;
    CleanupRulesModel* m_cleanup;
    RulesPreview* m_preview;
    QString m_storeError;
    bool m_headingChanged = false;
    bool m_cleanupChanged = false;
    QPointer<CleanupRuleDialog> m_ruleDialog;

    QTabWidget* tabRules;
    QTableView* tblHeadingRules;
    QTableView* tblCleanupRules;
    QCheckBox* chkDropRepeatedTitle;
    QLabel* lblCleanupNote;
    QWidget* m_previewPage;
    QPushButton* btnPreview;
    QPushButton* btnPreviewCancel;
    QProgressBar* pbPreview;
    QLabel* lblPreviewRule;
    QTableWidget* tblPreviewHeadings;
    QTableWidget* tblPreviewChanges;
    QDialogButtonBox* bbxRules;
    QTimer* m_progressTimer;
    QTimer* m_settle; // lets a burst of changes end before the files are previewed again
};

} // namespace txtmerge
