// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AppChooserDialog.h"

#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace sorrelwick {

namespace {

// Every text the dialog shows.
namespace text {
constexpr std::string_view title = "Choose App";
constexpr std::string_view search = "Search";
constexpr std::string_view searchName = "Search apps";
constexpr std::string_view listName = "Apps";
constexpr std::string_view other = "Other\u2026";
constexpr std::string_view otherTip = "Choose a program or a .desktop file";
constexpr std::string_view choose = "Choose";
constexpr std::string_view noApps = "No apps found. Use Other\u2026 to choose a program.";
constexpr std::string_view noMatch = "No app matches your search.";
} // namespace text

// Size of the list's icons, and the size an icon file given by absolute path must draw at to be
// used.
constexpr int iconSize = 24;
// Capped in the constructor to nine tenths of the screen's available area.
constexpr QSize preferredSize(420, 480);

// Both roles sit from Qt::UserRole up, clear of Qt's own roles; searchRole holds the text the
// filter matches, pathRole the entry's path.
enum Role { searchRole = Qt::UserRole, pathRole };

bool isDesktopEntry(const QFileInfo& file) {
    return file.suffix() == QLatin1String("desktop");
}

/// The installed applications, sorted by name as the user's language sorts; icons are looked up
/// when a row is first drawn, since a theme lookup for hundreds of them would hold up the opening.
class Applications final : public QAbstractListModel {
public:
    Applications(const std::vector<InstalledApplication>& apps, QObject* parent)
        : QAbstractListModel(parent) {
        // Example: an entry at ".../org.gnome.Nautilus.desktop" gets the search text
        // "<name>\nNautilus"; the newline keeps a trimmed search from matching across name and id.
        for (const InstalledApplication& app : apps) {
            const QString path = QString::fromStdString(app.path);
            const QString name = QString::fromStdString(app.name);
            // The end of the entry's id finds an application by its program's name ("gimp",
            // "org.gnome.Nautilus").
            rows_.push_back(
                {name,
                 path,
                 QString::fromStdString(app.icon),
                 name + QLatin1Char('\n') + QFileInfo(path).completeBaseName().section(QLatin1Char('.'), -1),
                 {}});
        }
        // Case-insensitive numeric collation sorts "App 2" before "App 10" in the user's language.
        QCollator order;
        order.setCaseSensitivity(Qt::CaseInsensitive);
        order.setNumericMode(true);
        // Equal names are ordered by path, so the order of duplicates is fixed.
        std::stable_sort(rows_.begin(), rows_.end(), [&order](const Row& a, const Row& b) {
            const int byName = order.compare(a.name, b.name);
            return byName != 0 ? byName < 0 : a.path < b.path;
        });
    }

    int rowCount(const QModelIndex& parent) const override {
        // A flat list: a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Out-of-range rows return an empty value.
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        const Row& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return row.name;
        case Qt::ToolTipRole:
        // The tooltip shows the same path that is chosen.
        case pathRole:
            return row.path;
        case searchRole:
            return row.search;
        case Qt::DecorationRole:
            // The result, even a null icon, is cached in the mutable row, so each entry's icon is
            // looked up at most once.
            if (!row.icon) row.icon = AppChooserDialog::icon(row.iconKey);
            return row.icon->isNull() ? placeholder() : *row.icon;
        default:
            return {};
        }
    }

    /// The stand-in icon is drawn in the palette's text colour: made again after a change.
    void paletteChanged() {
        placeholder_.reset();
        // One signal over every row makes views fetch the decoration again; an empty model is
        // skipped because index(-1) would be invalid.
        if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(rowCount({}) - 1), {Qt::DecorationRole});
    }

private:
    struct Row {
        QString name;
        QString path;
        QString iconKey;
        QString search;
        mutable std::optional<QIcon> icon;
    };

    /// Keeps the names in line where an entry's icon is missing.
    const QIcon& placeholder() const {
        // A theme's generic program icon first; without one, the symbol drawn in the palette's
        // text colour.
        if (!placeholder_) {
            placeholder_ = QIcon::fromTheme(QStringLiteral("application-x-executable"));
            if (placeholder_->isNull())
                placeholder_ =
                    Symbols::icon("app.badge", iconSize, QApplication::palette().color(QPalette::Text));
        }
        return *placeholder_;
    }

    std::vector<Row> rows_;
    mutable std::optional<QIcon> placeholder_;
};

/// Keeps folders, `.desktop` entries and executables in the file panel's list.
class ApplicationFiles final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // A source that is not a file system model keeps every row.
        if (!files) return true;
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        // Folders stay so the user can browse into them.
        return file.isDir() || isDesktopEntry(file) || file.isExecutable();
    }
};

std::optional<QString> runFileDialog(QWidget* parent, const QString& folder) {
    // The unique_ptr deletes the dialog once exec returns.
    const std::unique_ptr<QFileDialog> dialog(AppChooserDialog::fileDialog(parent, folder));
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // A cancel or an empty selection gives no file; otherwise the first selected file.
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

AppChooserDialog::Panel& currentPanel() {
    // A function-local static starts out as the file dialog; PanelScope swaps it and puts it back.
    static AppChooserDialog::Panel panel = runFileDialog;
    return panel;
}

bool movesInList(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

/// A key that types into the search field: text without Ctrl, Alt or Super, or a correction.
bool typesText(const QKeyEvent& key) {
    // Keys with Ctrl, Alt or Super stay with the list, so shortcuts are not typed into the search.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key.key() == Qt::Key_Backspace) return true;
    const QString typed = key.text();
    // Space is not redirected, so it keeps its meaning in the list.
    return !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isSpace();
}

} // namespace

AppChooserDialog::AppChooserDialog(std::vector<InstalledApplication> apps, QWidget* parent)
    : QDialog(parent), noApps_(apps.empty()), search_(new QLineEdit(this)), list_(new QListView(this)),
      shown_(new QSortFilterProxyModel(this)), empty_(new QLabel(this)),
      other_(new QPushButton(menu::text(text::other), this)), choose_(nullptr) {
    setObjectName(QStringLiteral("appChooserDialog"));
    setWindowTitle(menu::text(text::title));

    auto* layout = new QVBoxLayout(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(menu::text(text::search));
    search_->setAccessibleName(menu::text(text::searchName));
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);

    // The model is parented to the proxy, so it lives exactly as long as the proxy does.
    apps_ = new Applications(apps, shown_);
    shown_->setSourceModel(apps_);
    // Filtering uses the name plus id text, not the displayed name alone.
    shown_->setFilterRole(searchRole);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    list_->setObjectName(QStringLiteral("apps"));
    list_->setAccessibleName(menu::text(text::listName));
    list_->setModel(shown_);
    list_->setIconSize(QSize(iconSize, iconSize));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideRight);
    layout->addWidget(list_, 1);

    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    menu::makeSecondary(*empty_);
    empty_->hide();
    layout->addWidget(empty_);

    auto* buttons = new QDialogButtonBox(this);
    // choose_ must exist before filter runs at the end of the constructor, since followCurrent
    // enables or disables it.
    choose_ = buttons->addButton(menu::text(text::choose), QDialogButtonBox::AcceptRole);
    choose_->setObjectName(QStringLiteral("choose"));
    choose_->setDefault(true);
    // Beside a standard Cancel, dressed as the standard OK where the style gives buttons icons.
    if (style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, this))
        choose_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, this));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    other_->setObjectName(QStringLiteral("other"));
    other_->setToolTip(menu::text(text::otherTip));
    // Without auto-default, Return on Other… does not take over from the default Choose button.
    other_->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(other_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(search_, &QLineEdit::textChanged, this, &AppChooserDialog::filter);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { choose_->setEnabled(list_->currentIndex().isValid()); });
    // Activating a row and pressing Choose both go to chooseCurrent, which takes only the first.
    connect(list_, &QAbstractItemView::activated, this, &AppChooserDialog::chooseCurrent);
    connect(buttons, &QDialogButtonBox::accepted, this, &AppChooserDialog::chooseCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(other_, &QPushButton::clicked, this, &AppChooserDialog::chooseOther);
    // Both filters feed eventFilter, which moves list keys out of the search field and typing out
    // of the list.
    search_->installEventFilter(this);
    list_->installEventFilter(this);

    // The order a person works in: type, look down the list, then the buttons.
    QWidget::setTabOrder(search_, list_);
    QWidget::setTabOrder(list_, other_);
    QWidget::setTabOrder(other_, buttons);
    search_->setFocus();

    QSize size = preferredSize;
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    // The initial empty search selects the first row, enables Choose and sets the empty message.
    filter(QString());
}

AppChooserDialog::~AppChooserDialog() = default;

// Names in the order shown, after filtering.
QStringList AppChooserDialog::shownNames() const {
    QStringList names;
    for (int row = 0; row < shown_->rowCount(); ++row)
        names.push_back(shown_->index(row, 0).data().toString());
    return names;
}

void AppChooserDialog::filter(const QString& text) {
    // Trimming keeps stray spaces around a word from hiding every row.
    shown_->setFilterFixedString(text.trimmed());
    followCurrent();
    const bool none = shown_->rowCount() == 0;
    // With no apps at all the message points to Other…; otherwise it says the search found
    // nothing.
    empty_->setText(menu::text(noApps_ ? text::noApps : text::noMatch));
    empty_->setVisible(none);
}

void AppChooserDialog::followCurrent() {
    // The first match is chosen as the search changes, so Return takes it.
    if (shown_->rowCount() > 0) {
        // ClearAndSelect makes the first match both current and selected.
        list_->selectionModel()->setCurrentIndex(shown_->index(0, 0), QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(list_->currentIndex());
    }
    // When no row is current, Choose is disabled.
    choose_->setEnabled(list_->currentIndex().isValid());
}

void AppChooserDialog::chooseCurrent() {
    const QModelIndex current = list_->currentIndex();
    // Return in the list also reaches the default button: the first answer counts.
    if (chosen_ || !current.isValid()) return;
    chosen_ = current.data(pathRole).toString();
    accept();
}

void AppChooserDialog::chooseOther() {
    // The panel starts in the home folder; a cancel leaves this dialog open for another choice.
    const std::optional<QString> file = panel()(this, QDir::homePath());
    if (!file || file->isEmpty()) return;
    chosen_ = *file;
    accept();
}

void AppChooserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) static_cast<Applications*>(apps_)->paletteChanged();
}

bool AppChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are rerouted; everything else goes to the base class.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == search_ && movesInList(key->key())) {
        // Up, Down and the page keys go to the list; returning true keeps the search field from
        // also acting on them.
        QCoreApplication::sendEvent(list_, event);
        return true;
    }
    if (watched == list_ && typesText(*key)) {
        // Focus moves first, so the redirected key and the keys after it land in the search field.
        search_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(search_, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QIcon AppChooserDialog::icon(const QString& key) {
    if (key.isEmpty()) return {};
    if (QDir::isAbsolutePath(key)) {
        QIcon file(key);
        // A file icon that cannot draw at the list's size is reported as null, so callers fall
        // back.
        return file.pixmap(iconSize).isNull() ? QIcon() : file;
    }
    // Names are meant without an extension, but entries are found with one.
    QString name = key;
    // All three extensions are four characters long, hence chop(4): "gimp.png" becomes "gimp".
    for (const char* extension : {".png", ".svg", ".xpm"})
        if (name.endsWith(QLatin1String(extension))) name.chop(4);
    QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) return themed;
    // Where the icon theme lookup ends: the data folders' "pixmaps".
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        // Each generic data folder's "pixmaps" is searched; the first extension that exists wins.
        const QString file =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   QStringLiteral("pixmaps/") + name + QLatin1String(extension));
        if (!file.isEmpty()) return QIcon(file);
    }
    return {};
}

QFileDialog* AppChooserDialog::fileDialog(QWidget* parent, const QString& folder) {
    auto* dialog = new QFileDialog(parent, menu::text(text::title), folder);
    // The filter model needs Qt's own dialog; a desktop's native one ignores it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Only a single existing file can be accepted.
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The proxy is parented to the dialog and is deleted with it.
    dialog->setProxyModel(new ApplicationFiles(dialog));
    dialog->setLabelText(QFileDialog::Accept, menu::text(text::choose));
    return dialog;
}

const AppChooserDialog::Panel& AppChooserDialog::panel() {
    return currentPanel();
}

AppChooserDialog::PanelScope::PanelScope(Panel panel)
    : previous_(std::exchange(currentPanel(), std::move(panel))) {}

AppChooserDialog::PanelScope::~PanelScope() {
    currentPanel() = std::move(previous_);
}

} // namespace sorrelwick
