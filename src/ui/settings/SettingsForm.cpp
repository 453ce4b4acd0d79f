// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsForm.h"

#include "ui/menu/MenuStyle.h"
#include "ui/menu/SegmentButton.h"
#include "ui/menu/WrappingLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorrelwick::form {

namespace {

// The least height of a row made by row() or freeRow().
constexpr int rowHeight = 34;

/// The rounded panel behind a section's rows.
class Panel final : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Base);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.1f);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        // The rectangle is inset half a point so the 1-point edge, at 10% of the text colour,
        // falls inside the widget; the corners have radius 6.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.08f);
        // The 8% text-colour line stops 10 points short of each side, matching the 10-point side
        // margins of the rows.
        p.fillRect(rect().adjusted(10, 0, -10, 0), c);
    }
};

} // namespace

Segmented::Segmented(const QStringList& titles, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    // Exclusive, so checking one segment unchecks the others.
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new SegmentButton(titles[i], this);
        const int last = static_cast<int>(titles.size()) - 1;
        // The place decides which ends of a segment are rounded. One title gives only; four give
        // first, middle, middle and last.
        b->setPlace(last == 0  ? SegmentButton::Place::only
                    : i == 0   ? SegmentButton::Place::first
                    : i < last ? SegmentButton::Place::middle
                               : SegmentButton::Place::last);
        // Every segment is a Tab stop until setCurrent narrows that to the chosen one.
        b->setFocusPolicy(Qt::TabFocus);
        b->setFont(menu::callout());
        group->addButton(b, i);
        layout->addWidget(b, 1);
        segments_.push_back(b);
        // Only clicks call chosen, with the segment's position in titles; setCurrent never does.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (chosen) chosen(i);
        });
    }
}

void Segmented::setCurrent(int index) {
    // Tab stops on the chosen segment of the run, wherever the focus was before; the arrows go to
    // the others.
    for (int i = 0; i < count(); ++i) {
        segment(i)->setChecked(i == index);
        segment(i)->setFocusPolicy(i == index ? Qt::TabFocus : Qt::NoFocus);
    }
}

// The first checked segment, or -1 when none is checked.
int Segmented::current() const {
    for (int i = 0; i < count(); ++i)
        if (segment(i)->isChecked()) return i;
    return -1;
}

void Tint::paintEvent(QPaintEvent*) {
    // The colour is used with its alpha, so a translucent tint lets what lies behind show through.
    QPainter(this).fillRect(rect(), color_);
}

Section::Section(const QString& title, QWidget* parent) : QWidget(parent) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(6);
    // An empty title leaves out the heading, and the panel then sits at the top.
    if (!title.isEmpty()) {
        auto* heading = menu::label(title, menu::headline(), this);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        heading->setContentsMargins(2, 0, 0, 0);
        outer_->addWidget(heading);
    }
    auto* panel = new Panel(this);
    // Rows go into the panel's own layout, with 2 points above the first and below the last. The
    // footer goes into outer_, so it sits under the panel whatever the order of calls.
    rows_ = new QVBoxLayout(panel);
    rows_->setContentsMargins(0, 2, 0, 2);
    rows_->setSpacing(0);
    outer_->addWidget(panel);
}

void Section::addRow(QWidget* row) {
    // count_ is read before it is raised, so the first row gets no hairline and every later row
    // gets one above it. The hairline is made without a parent; the layout gives it the panel.
    if (count_++ > 0) rows_->addWidget(new Hairline(nullptr));
    rows_->addWidget(row);
}

void Section::setFooter(const QString& text) {
    auto* footer = new WrappingLabel(text, this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFont(menu::callout());
    footer->setContentsMargins(2, 0, 2, 0);
    menu::makeSecondary(*footer);
    outer_->addWidget(footer);
}

// The row is made without a parent; adding it to a Section's layout gives it one.
QWidget* row(const QString& title, QWidget* control, const QString& caption) {
    auto* w = new QWidget;
    w->setMinimumHeight(rowHeight);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(12);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* t = menu::label(title, menu::body(), w);
    t->setObjectName(QStringLiteral("title"));
    labels->addWidget(t);
    if (!caption.isEmpty()) {
        auto* c = new WrappingLabel(caption, w);
        c->setObjectName(QStringLiteral("caption"));
        c->setFont(menu::callout());
        menu::makeSecondary(*c);
        labels->addWidget(c);
    }
    // The labels take all the spare width, which pushes the control to the right edge.
    layout->addLayout(labels, 1);
    // A null control gives a row of labels only.
    if (control) {
        // A switch or a pop-up shows no title of its own: the row's is its name.
        if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
        // The control is moved into the row, whoever held it before.
        control->setParent(w);
        layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    return w;
}

// Like row() without labels: the content fills the row inside the same 10 by 6 margins.
QWidget* freeRow(QWidget* content) {
    auto* w = new QWidget;
    w->setMinimumHeight(rowHeight);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(10, 6, 10, 6);
    content->setParent(w);
    layout->addWidget(content);
    return w;
}

Page page(QWidget* pane) {
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the area's width, and with the horizontal bar off, the column
    // never scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through the controls, and the page follows the focus; the frameless page itself
    // could show no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("form"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(18);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Callers add their sections to column; the scroll area is returned alongside it.
    return {scroll, column};
}

QLabel* secondary(const QString& text, QWidget* parent) {
    auto* l = menu::label(text, menu::caption(), parent);
    menu::makeSecondary(*l);
    return l;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, the button does not become the default one when it takes the focus.
    b->setAutoDefault(false);
    return b;
}

// Fixed colours, the same under any palette.
QColor green() {
    return {52, 199, 89};
}
QColor orange() {
    return {255, 149, 0};
}
QColor teal() {
    return {48, 176, 199};
}

} // namespace sorrelwick::form
