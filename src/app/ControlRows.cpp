#include "ControlRows.h"

#include "AppStyle.h"

#include <QWidget>

#include <algorithm>

namespace txtmerge {

void ControlRows::make(QWidget* form, const QRect& formDesign, double scale,
                       std::vector<ControlRow> rows)
{
    m_form = form;
    m_formDesign = formDesign;
    m_scale = scale;
    m_rows = std::move(rows);
    m_controls.clear();
    m_index.clear();
    for (const ControlRow& row : m_rows) {
        QWidget* control = row.make();
        Q_ASSERT(control && !m_index.contains(control));
        control->setObjectName(QLatin1String(row.name));
        if (row.tab == 0)
            control->setFocusPolicy(Qt::NoFocus); // only the program moves the focus there
        m_index.insert(control, int(m_controls.size()));
        m_controls.push_back(control);
    }

    // A control that hands its focus on (a panel to its list) is ordered by the one that takes it:
    // setTabOrder leaves out a control that takes no focus itself.
    std::vector<int> tabbed;
    for (int i = 0; i < count(); ++i)
        if (m_rows[std::size_t(i)].tab > 0)
            tabbed.push_back(i);
    std::stable_sort(tabbed.begin(), tabbed.end(), [this](int a, int b) {
        return m_rows[std::size_t(a)].tab < m_rows[std::size_t(b)].tab;
    });
    const auto focusOf = [this](int index) {
        QWidget* control = m_controls[std::size_t(index)];
        return control->focusProxy() ? control->focusProxy() : control;
    };
    for (std::size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(focusOf(tabbed[i - 1]), focusOf(tabbed[i]));
}

int ControlRows::px(double designPixels) const
{
    return DesignPixels(designPixels, m_scale);
}

void ControlRows::place()
{
    m_placed.assign(m_rows.size(), Placed::No);
    for (int i = 0; i < count(); ++i)
        placeRow(i);
}

void ControlRows::placeRow(int index)
{
    Placed& state = m_placed[std::size_t(index)];
    if (state == Placed::Yes)
        return;
    // A rule that follows a control whose rule follows it back has no answer; the first keeps
    // its place of the last pass.
    Q_ASSERT_X(state != Placed::Placing, "ControlRows::place", m_rows[std::size_t(index)].name);
    if (state == Placed::Placing)
        return;
    state = Placed::Placing;
    QWidget* control = m_controls[std::size_t(index)];
    if (const int parent = indexOf(control->parentWidget()); parent >= 0)
        placeRow(parent);
    const ControlRow& row = m_rows[std::size_t(index)];
    ControlPlacing placing(*this, index);
    const QRect place = row.place ? row.place(placing) : placing.designPlace();
    if (row.sizedToText) {
        control->move(place.topLeft());
        control->adjustSize();
    } else {
        control->setGeometry(place);
    }
    m_placed[std::size_t(index)] = Placed::Yes;
}

QRect ControlPlacing::parentDesign() const
{
    const QWidget* parent = m_rows.m_controls[std::size_t(m_index)]->parentWidget();
    const int row = m_rows.indexOf(parent);
    if (row < 0) {
        Q_ASSERT(parent == m_rows.m_form); // a control's parent is the form or another row's
        return m_rows.m_formDesign;
    }
    return QRect(QPoint(0, 0), m_rows.m_rows[std::size_t(row)].design.size());
}

int ControlPlacing::parentWidth() const
{
    return m_rows.m_controls[std::size_t(m_index)]->parentWidget()->width();
}

int ControlPlacing::parentHeight() const
{
    return m_rows.m_controls[std::size_t(m_index)]->parentWidget()->height();
}

// A design above the parent's origin (the form's strip) starts at the parent's top all the same.
int ControlPlacing::left() const
{
    return px(design().x()) + px(-parentDesign().x());
}
int ControlPlacing::top() const
{
    return px(design().y()) + px(-parentDesign().y());
}

int ControlPlacing::fromRight() const
{
    return parentWidth() - px(parentDesign().x() + parentDesign().width() - design().x());
}

int ControlPlacing::fromBottom() const
{
    return parentHeight() - px(parentDesign().y() + parentDesign().height() - design().y());
}

int ControlPlacing::rightAligned(int width) const
{
    const QRect parent = parentDesign();
    const int distance = parent.x() + parent.width() - (design().x() + design().width());
    return parentWidth() - px(distance) - width;
}

int ControlPlacing::stretchedWidth() const
{
    // The two margins together: what the parent's design has beside the control's.
    return parentWidth() - px(parentDesign().width() - design().width());
}

int ControlPlacing::fit(const QWidget* control, int room) const
{
    const int row = m_rows.indexOf(control);
    const int designWidth = px(row >= 0 ? m_rows.row(row).design.width() : 0);
    return std::max(designWidth, std::min(control->sizeHint().width(), room));
}

QRect ControlPlacing::of(const QWidget* control)
{
    const int row = m_rows.indexOf(control);
    if (row >= 0)
        m_rows.placeRow(row);
    return control->geometry();
}

} // namespace txtmerge
