#pragma once

#include "BookOptions.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace txtmerge {

class BesideTask;

// 书籍选项: what a book made in the window is, as the command line's book options choose it:
// its title and author (the output name's, unless changed for that name), its cover (found
// beside the first file, made, or an image chosen, with a preview of what the book will get),
// vertical layout, the typography (first-line indent, paragraph spacing, line height, text and
// heading alignment, blank lines as scene breaks, a stylesheet), the font and the split into a
// series. The files chosen are read and tried off the window's thread, as the merge will read
// them; one that cannot be used says why, and the dialog cannot be accepted with it.
class BookOptionsDialog final : public QDialog
{
    Q_OBJECT
public:
    // outputName: the output's name as step 3 shows it; firstFile: the first listed file (the
    // system's bytes), beside which a cover may lie; none when empty.
    BookOptionsDialog(const BookOptions& options, const QString& outputName,
                      const QByteArray& firstFile, QWidget* parent = nullptr);
    ~BookOptionsDialog() override;

    // The options as the dialog shows them.
    BookOptions options() const;
    void setOptions(const BookOptions& options);
    // The files a picker chooses, as the system's bytes; empty for none.
    void setCoverImage(const QByteArray& path);
    void setStylesheetFile(const QByteArray& path);
    void setFontFile(const QByteArray& path);
    // No file is being read or tried, and what was is shown.
    bool idle() const;

private:
    void makeControls();
    QWidget* makeCover();
    QWidget* makeLayout();
    QWidget* makeSplit();
    // A file picked in Qt's dialog of the kinds named (and all files), as its bytes; none when
    // the dialog is cancelled.
    std::optional<QByteArray> chooseFile(const QString& title, const QString& kinds);
    void chooseCoverImage();
    void chooseStylesheet();
    void chooseFont();
    void restoreDefaults();
    // The preview of the cover the book will get, drawn anew.
    void showCover();
    // The stylesheet and the font tried as the merge will read them.
    void checkFiles();
    void updateAcceptable();

    const QString m_outputName;
    const QByteArray m_firstFile;
    QByteArray m_coverImage;
    QByteArray m_stylesheet;
    QByteArray m_font;
    bool m_coverUsable = true;
    bool m_filesUsable = true;

    QLineEdit* edtTitle;
    QLineEdit* edtAuthor;
    QRadioButton* rbCoverFound;
    QRadioButton* rbCoverMade;
    QRadioButton* rbCoverImage;
    QLineEdit* edtCoverImage;
    QLabel* lblCoverPreview;
    QLabel* lblCoverNote;
    QCheckBox* chkVertical;
    QDoubleSpinBox* spnIndent;
    QDoubleSpinBox* spnParagraphSpacing;
    QDoubleSpinBox* spnLineHeight;
    QComboBox* cbbTextAlign;
    QComboBox* cbbHeadingAlign;
    QCheckBox* chkSceneBreaks;
    QLineEdit* edtCss;
    QLineEdit* edtFont;
    QSpinBox* spnFontIndex;
    QLabel* lblFileCheck;
    QRadioButton* rbSplitNone;
    QRadioButton* rbSplitVolumes;
    QRadioButton* rbSplitChapters;
    QSpinBox* spnSplitChapters;
    QDialogButtonBox* bbxBook;
    BesideTask* m_coverTask;
    BesideTask* m_fileTask;
    class QTimer* m_coverTimer; // lets typing in the title end before the cover is drawn
};

} // namespace txtmerge
