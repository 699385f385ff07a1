#pragma once

#include <QHash>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace txtmerge {

class ControlPlacing;

// One control of a form, with everything the form does with it: how it is made, its object name,
// its place in the tab order and where it goes. A control is added to a form by adding its row.
struct ControlRow
{
    // Its object name, by which tests and assistive technology find it.
    const char* name;
    // Its place and size at 120 dpi in its parent, in the form as designed.
    QRect design;
    // Its place in the tab order, where Tab takes the focus to it (or to its focus proxy). The
    // places go in tens, so that a new control goes between two without moving either. 0: neither
    // Tab nor a click gives it the focus.
    int tab;
    // Makes it in its parent, with its texts, fonts and settings, keeps it in the form's member
    // for it and returns it. The rows are made in their order, which is the order of the form's
    // children (drawn one over the other, read out by assistive technology); a parent's row comes
    // before its children's.
    std::function<QWidget*()> make;
    // Where it goes in the form as it is now; none: its design place, kept to the top left.
    std::function<QRect(ControlPlacing&)> place = {};
    // Its size is its text's, whatever the design's: only the place's top left counts.
    bool sizedToText = false;
};

// The controls of one form, made and laid out from their rows.
class ControlRows
{
public:
    // A row's design place is in its parent's coordinates; for the form's own controls, in
    // formDesign's, where a form with a strip above its design has the strip at negative y.
    // scale turns design pixels into the screen's.
    void make(QWidget* form, const QRect& formDesign, double scale, std::vector<ControlRow> rows);
    // Every control where its row puts it, for the form's size and texts now.
    void place();

    int px(double designPixels) const;
    QRect formDesign() const { return m_formDesign; }
    int count() const { return int(m_rows.size()); }
    const ControlRow& row(int index) const { return m_rows[std::size_t(index)]; }
    QWidget* control(int index) const { return m_controls[std::size_t(index)]; }
    // The row of a control, or -1 for one that has none.
    int indexOf(const QWidget* control) const { return m_index.value(control, -1); }

private:
    friend class ControlPlacing;
    enum class Placed
    {
        No,
        Placing,
        Yes
    };
    void placeRow(int index);

    QWidget* m_form = nullptr;
    QRect m_formDesign;
    double m_scale = 1.0;
    std::vector<ControlRow> m_rows;
    std::vector<QWidget*> m_controls;
    QHash<const QWidget*, int> m_index;
    std::vector<Placed> m_placed; // in the pass under way
};

// What a row's rule knows while the form lays its controls out. The design's pixels are turned
// into the screen's at the form's scale; the edges keep the distances the design gives them.
class ControlPlacing
{
public:
    int px(double designPixels) const { return m_rows.px(designPixels); }
    // The parent's size now; the parent has been placed already.
    int parentWidth() const;
    int parentHeight() const;
    // The row's design place and size.
    int left() const;
    int top() const;
    int width() const { return px(design().width()); }
    int height() const { return px(design().height()); }
    QRect designPlace() const { return {left(), top(), width(), height()}; }
    // The left edge, kept at its design distance to the parent's right edge; the top edge, to
    // its bottom edge.
    int fromRight() const;
    int fromBottom() const;
    // The left edge of a control width wide whose right edge keeps its design distance.
    int rightAligned(int width) const;
    // The width that keeps both edges at their design distances: the control widens with its
    // parent.
    QRect stretched() const { return {left(), top(), stretchedWidth(), height()}; }
    int stretchedWidth() const;
    // A translation may need more room than the design's Chinese: the width of the control's
    // text, never less than its design width nor more than room.
    int fit(const QWidget* control, int room) const;
    // Another control's place now: placed first, when this pass has not placed it yet.
    QRect of(const QWidget* control);

private:
    friend class ControlRows;
    ControlPlacing(ControlRows& rows, int index) : m_rows(rows), m_index(index) {}
    const QRect& design() const { return m_rows.m_rows[std::size_t(m_index)].design; }
    // The parent's design, in the coordinates the row's design is given in.
    QRect parentDesign() const;

    ControlRows& m_rows;
    int m_index;
};

} // namespace txtmerge
