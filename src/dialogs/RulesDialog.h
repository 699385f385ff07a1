#pragma once

#include "merge/MergeJob.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace txtmerge {

class HeadingRulesModel;
class RulesPreview;
class StoredRules;

// 章节与清理规则: the rules a book's structure comes from, and what they make of the listed
// files before the merge. The heading rules (each switched on or off, with its name, kind and
// examples); a preview of the listed files by the rules as the dialog shows them: the rule the
// book would use, each heading it finds with its level. The rules are stored when the dialog
// is accepted, and apply to the window's next merge.
class RulesDialog final : public QDialog
{
    Q_OBJECT
public:
    // rules: the window's, stored on accept. takeJob: the job the window would merge now, for
    // the preview (its files, encoding and conversion); the dialog puts its own rules in.
    RulesDialog(StoredRules& rules, std::function<MergeJob()> takeJob, QWidget* parent = nullptr);
    ~RulesDialog() override;

    HeadingRulesModel* headingRules() const { return m_heading; }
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
    QWidget* makePreviewPage();
    void rulesChanged();
    void previewFinished();
    void showProgress();

    StoredRules& m_rules;
    std::function<MergeJob()> m_takeJob;
    HeadingRulesModel* m_heading;
    RulesPreview* m_preview;
    QString m_storeError;
    bool m_changed = false;

    QTabWidget* tabRules;
    QTableView* tblHeadingRules;
    QWidget* m_previewPage;
    QPushButton* btnPreview;
    QPushButton* btnPreviewCancel;
    QProgressBar* pbPreview;
    QLabel* lblPreviewRule;
    QTableWidget* tblPreviewHeadings;
    QDialogButtonBox* bbxRules;
    QTimer* m_progressTimer;
    QTimer* m_settle; // lets a burst of changes end before the files are previewed again
};

} // namespace txtmerge
