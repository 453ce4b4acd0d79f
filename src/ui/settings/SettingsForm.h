// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sorrelwick::form {

/// A run of adjoining buttons, one chosen at a time.
class Segmented final : public QWidget {
public:
    Segmented(const QStringList& titles, QWidget* parent = nullptr);

    /// Marks segment `index` chosen without telling anyone.
    void setCurrent(int index);
    int current() const;
    QPushButton* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }
    int count() const { return static_cast<int>(segments_.size()); }

    /// Runs when the user picks a segment.
    std::function<void(int)> chosen;

private:
    std::vector<QPushButton*> segments_;
};

/// Fills itself with a colour (it may be translucent) behind its children.
class Tint final : public QWidget {
public:
    explicit Tint(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

/// One group of the grouped form: an optional title, its rows on a rounded panel with hairlines
/// between them, and an optional footer.
class Section final : public QWidget {
public:
    explicit Section(const QString& title = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setFooter(const QString& text);

private:
    QVBoxLayout* rows_;
    QVBoxLayout* outer_;
    int count_ = 0;
};

/// A row: the title (with an optional secondary caption under it) on the left, `control` on the
/// right. The title names the control for assistive tools unless it has a name.
QWidget* row(const QString& title, QWidget* control, const QString& caption = {});
/// A row of free content, laid out by the caller.
QWidget* freeRow(QWidget* content);

/// The pane's scrolling column of sections; add sections to `column`.
struct Page {
    QScrollArea* scroll;
    QVBoxLayout* column;
};
Page page(QWidget* pane);

QLabel* secondary(const QString& text, QWidget* parent = nullptr);
/// A push button that Return in the window does not press: the settings window has no default.
QPushButton* button(const QString& text, const char* name, QWidget* parent = nullptr);
QColor green();
QColor orange();
QColor teal();

} // namespace sorrelwick::form
