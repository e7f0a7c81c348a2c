/*
 * Builds the appearance tab from two cards: one for icon size, density and panel text colour, one
 * for the main icon's style with its symbol grid and custom-image rows. Every control writes only
 * through the store's settings store. The store's settingsChanged, snapshotChanged and
 * panelTextColorChanged signals then call showSettings, showTheme and showPanelTextColor. These
 * push the stored values back into the controls and show or hide the style-specific parts. The
 * builders must run before those connections and the first calls, because the show methods use the
 * widgets they create.
 */
#include "console/AppearanceTab.h"

#include <cmath>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "QtText.h"
#include "SectionCard.h"
#include "SymbolCell.h"
#include "ToggleRow.h"
#include "ViewColors.h"
#include "components/GlassButton.h"
#include "components/GlidingSegmentedControl.h"
#include "components/HairlineDivider.h"
#include "components/MainIconPreviewBadge.h"
#include "components/StatusTheme.h"
#include "components/TextLine.h"

namespace halvorn {

namespace {

// The custom icon's badge on its faint rounded tile.
class BadgeTile : public QWidget {
public:
    // Wraps the badge with 6 points on each side, so the tile is the badge's size plus 12 each
    // way.
    explicit BadgeTile(MainIconPreviewBadge* badge) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(6, 6, 6, 6);
        box->addWidget(badge);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A half-strength quaternary fill with radius-10 corners, painted behind the badge.
        painter.setBrush(ViewColors::withAlpha(ViewColors::quaternaryFill(palette()), 0.5));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

}  // namespace

AppearanceTab::AppearanceTab(AppStateStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(buildSizeCard());
    stack->addWidget(buildIconCard());

    // Connected only after both cards exist, since each slot touches widgets the builders create.
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &AppearanceTab::showSettings);
    connect(&store_, &AppStateStore::snapshotChanged, this, &AppearanceTab::showTheme);
    connect(&store_.settingsStore(), &SettingsStore::panelTextColorChanged, this, &AppearanceTab::showPanelTextColor);
    // Called once here so the controls show the stored state before any signal arrives.
    showSettings();
    showTheme();
    showPanelTextColor();
}

QWidget* AppearanceTab::buildSizeCard() {
    auto* card =
        new SectionCard(QCoreApplication::translate("Console", "尺寸与间距"),
                        QCoreApplication::translate("Console", "同步调整状态栏主图标、运行应用图标尺寸与整体紧凑度"));
    auto* size = new QVBoxLayout;
    size->setSpacing(6);
    auto* sizeHeader = new QHBoxLayout;
    sizeHeader->addWidget(textLine("iconSizeCaption", 12.5, FontWeight::medium, ViewColors::label,
                                   QCoreApplication::translate("Console", "图标大小")),
                          0, Qt::AlignVCenter);
    sizeHeader->addStretch(1);
    iconSizeValue_ = figureLine("iconSizeValue", 12, FontWeight::semibold, ViewColors::label);
    sizeHeader->addWidget(iconSizeValue_, 0, Qt::AlignVCenter);
    size->addLayout(sizeHeader);
    iconSizeSlider_ = new QSlider(Qt::Horizontal);
    iconSizeSlider_->setObjectName(QStringLiteral("iconSizeSlider"));
    iconSizeSlider_->setAccessibleName(QCoreApplication::translate("Console", "图标大小"));
    // Bounded by the class's 12...22; showSettings places the clamped stored size on it.
    iconSizeSlider_->setRange(minimumIconSize, maximumIconSize);
    iconSizeSlider_->setSingleStep(1);
    // Page step 1 as well, so page keys and groove clicks move one point at a time like the arrow
    // keys.
    iconSizeSlider_->setPageStep(1);
    // Each move writes the new size at once; the settingsChanged it causes returns through
    // showSettings, which blocks this signal while it sets the value.
    connect(iconSizeSlider_, &QSlider::valueChanged, this, [this](int value) {
        store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.iconSize = value; });
    });
    size->addWidget(iconSizeSlider_);
    card->content()->addLayout(size);

    card->content()->addWidget(new HairlineDivider(0.15));

    auto* density = new QHBoxLayout;
    density->addWidget(textLine("densityCaption", 12.5, FontWeight::medium, ViewColors::label,
                                QCoreApplication::translate("Console", "排版密度")),
                       0, Qt::AlignVCenter);
    density->addStretch(1);
    densityControl_ = enumControl<BarDensity>("densityControl");
    densityControl_->setFixedWidth(210);
    densityControl_->setAccessibleName(QCoreApplication::translate("Console", "排版密度"));
    connect(densityControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // The segment index picks straight from allCases<BarDensity>(), and showSettings casts the
        // stored enum back to an index, so both rely on each density's value matching its place in
        // that list.
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.barDensity = allCases<BarDensity>()[static_cast<size_t>(index)]; });
    });
    density->addWidget(densityControl_, 0, Qt::AlignVCenter);
    card->content()->addLayout(density);

    // The divider lives inside the row's own widget, so hiding the row takes the divider with it.
    panelTextColorRow_ = new QWidget;
    panelTextColorRow_->setObjectName(QStringLiteral("panelTextColorRow"));
    auto* panelColumn = new QVBoxLayout(panelTextColorRow_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    // Copies the card's spacing so the divider and row keep the gaps the card gives its other
    // lines.
    panelColumn->setSpacing(card->content()->spacing());
    panelColumn->addWidget(new HairlineDivider(0.15));
    auto* panel = new QHBoxLayout;
    panel->addWidget(textLine("panelTextColorCaption", 12.5, FontWeight::medium, ViewColors::label,
                              QCoreApplication::translate("Console", "面板文字颜色")),
                     0, Qt::AlignVCenter);
    panel->addStretch(1);
    panelTextColorControl_ = new GlidingSegmentedControl;
    panelTextColorControl_->setObjectName(QStringLiteral("panelTextColorControl"));
    panelTextColorControl_->setAccessibleName(QCoreApplication::translate("Console", "面板文字颜色"));
    panelTextColorControl_->setItems({QCoreApplication::translate("Console", "自动"),
                                      QCoreApplication::translate("Console", "浅色"),
                                      QCoreApplication::translate("Console", "深色")});
    panelTextColorControl_->setFixedWidth(210);
    connect(panelTextColorControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // In the order of the three labels above; an index outside 0...2 writes nothing.
        // showPanelTextColor casts the stored value back to an index, so automatic, light and dark
        // must stay 0, 1 and 2.
        constexpr PanelTextColor choices[] = {PanelTextColor::automatic, PanelTextColor::light, PanelTextColor::dark};
        if (index >= 0 && index < 3) store_.settingsStore().setPanelTextColor(choices[index]);
    });
    panel->addWidget(panelTextColorControl_, 0, Qt::AlignVCenter);
    panelColumn->addLayout(panel);
    card->content()->addWidget(panelTextColorRow_);
    return card;
}

QWidget* AppearanceTab::buildIconCard() {
    auto* card =
        new SectionCard(QCoreApplication::translate("Console", "主图标样式与自定义图标"),
                        QCoreApplication::translate("Console", "支持动态额度圆环、内置矢量图标或上传本地任意图标"));
    styleControl_ = enumControl<MainIconStyle>("styleControl");
    styleControl_->setAccessibleName(QCoreApplication::translate("Console", "主图标样式"));
    connect(styleControl_, &GlidingSegmentedControl::activated, this, [this](int index) {
        // Same index-to-allCases mapping as density, read back in showSettings through the enum's
        // value.
        store_.settingsStore().updateSettings(
            [&](QuotaSettings& s) { s.mainIconStyle = allCases<MainIconStyle>()[static_cast<size_t>(index)]; });
    });
    card->content()->addWidget(styleControl_);
    card->content()->addWidget(buildSymbolGrid());
    card->content()->addWidget(buildCustomImageRows());
    return card;
}

QWidget* AppearanceTab::buildSymbolGrid() {
    symbolGrid_ = new QWidget;
    symbolGrid_->setObjectName(QStringLiteral("symbolGrid"));
    auto* grid = new QGridLayout(symbolGrid_);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Eight equal-stretch columns with a small minimum, so the cells share the card's width
    // evenly.
    constexpr int columns = 8;
    for (int column = 0; column < columns; ++column) {
        grid->setColumnMinimumWidth(column, 10);
        grid->setColumnStretch(column, 1);
    }
    int index = 0;
    for (std::string_view symbol : QuotaSettings::availableSFSymbols) {
        auto* cell = new SymbolCell(std::string(symbol));
        // Each cell writes its own symbol name; the settingsChanged that follows moves the
        // selection mark in showSettings.
        connect(cell, &QAbstractButton::clicked, this, [this, name = cell->symbol()] {
            store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.selectedSFSymbol = name; });
        });
        // Filled row by row: the symbol at index 10 lands in row 1, column 2.
        grid->addWidget(cell, index / columns, index % columns, Qt::AlignCenter);
        // Kept in list order so showSettings can mark the selected cell.
        cells_.push_back(cell);
        ++index;
    }
    return symbolGrid_;
}

QWidget* AppearanceTab::buildCustomImageRows() {
    customRows_ = new QWidget;
    customRows_->setObjectName(QStringLiteral("customImageRows"));
    auto* rows = new QVBoxLayout(customRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto* image = new QHBoxLayout;
    image->setSpacing(12);
    badge_ = new MainIconPreviewBadge(36);
    image->addWidget(new BadgeTile(badge_), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    customState_ = textLine("customImageState", 12, FontWeight::medium, ViewColors::label);
    texts->addWidget(customState_);
    texts->addWidget(textLine("customImageFormats", 10.5, FontWeight::regular, ViewColors::secondaryLabel,
                              QCoreApplication::translate("Console", "支持 PNG / JPG / SVG / ICNS")));
    image->addLayout(texts);
    image->setAlignment(texts, Qt::AlignVCenter);  // the two lines together, beside the badge
    image->addStretch(1);
    importButton_ =
        new GlassButton(QCoreApplication::translate("Console", "选择本地图标…"), GlassButton::ControlSize::small);
    importButton_->setObjectName(QStringLiteral("importButton"));
    importButton_->setProminent(true);
    connect(importButton_, &QAbstractButton::clicked, this,
            [this] { showImportFailure(store_.settingsStore().pickAndImportCustomIcon()); });
    image->addWidget(importButton_, 0, Qt::AlignVCenter);
    resetButton_ = new GlassButton(QCoreApplication::translate("Console", "重置"), GlassButton::ControlSize::small);
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    // The old failure line is hidden first, then the stored custom icon is reset.
    connect(resetButton_, &QAbstractButton::clicked, this, [this] {
        showImportFailure(std::nullopt);
        store_.settingsStore().resetCustomIcon();
    });
    image->addWidget(resetButton_, 0, Qt::AlignVCenter);
    rows->addLayout(image);
    importFailure_ = textLine("customImageImportFailure", 10.5, FontWeight::regular, ViewColors::systemOrange);
    // Ignored horizontally so a long message cannot widen the tab; the line is cut short and its
    // tooltip holds the whole text.
    importFailure_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    importFailure_->hide();
    rows->addWidget(importFailure_);

    // The row gets a reader and a writer of the template flag; showSettings calls refresh so it
    // reads the stored value again.
    templateRow_ =
        new ToggleRow(QCoreApplication::translate("Console", "单色模板适配"),
                      QCoreApplication::translate("Console", "自动跟随系统面板浅色/深色主题着色"),
                      {[this] { return store_.settings().customIconTemplate; },
                       [this](bool on) {
                           store_.settingsStore().updateSettings([&](QuotaSettings& s) { s.customIconTemplate = on; });
                       }});
    rows->addWidget(templateRow_);
    return customRows_;
}

void AppearanceTab::showSettings() {
    const QuotaSettings& settings = store_.settings();
    // The label and slider show the clamped size rounded to a whole point, not the raw stored
    // value.
    const int shownSize = static_cast<int>(std::lround(settings.clampedIconSize()));
    iconSizeValue_->setText(QString::number(shownSize) + QStringLiteral(" pt"));
    {
        // Showing the stored size is no choice of the user's: it writes nothing back.
        const QSignalBlocker quiet(iconSizeSlider_);
        iconSizeSlider_->setValue(shownSize);
    }
    // Enum values double as segment indexes, matching the mapping the builders use.
    densityControl_->setCurrentIndex(static_cast<int>(settings.barDensity));
    styleControl_->setCurrentIndex(static_cast<int>(settings.mainIconStyle));

    // At most one of the two style-specific parts shows at a time, and neither in any other style.
    symbolGrid_->setVisible(settings.mainIconStyle == MainIconStyle::sfSymbol);
    // Marks every cell whose name equals the stored symbol; none is marked when it matches no
    // cell.
    for (SymbolCell* cell : cells_) cell->setSelected(cell->symbol() == settings.selectedSFSymbol);

    customRows_->setVisible(settings.mainIconStyle == MainIconStyle::customImage);
    customState_->setText(settings.customIconPath ? QCoreApplication::translate("Console", "已加载自定义图标")
                                                  : QCoreApplication::translate("Console", "尚未选择本地图标"));
    // Reset is offered only while a custom icon path is stored.
    resetButton_->setVisible(settings.customIconPath.has_value());
    templateRow_->refresh();
    // Called last because the badge preview takes the settings as well as the snapshot.
    showTheme();
}

void AppearanceTab::showImportFailure(const std::optional<std::string>& failure) {
    // With no failure the text is empty and the line is hidden.
    const QString text = failure ? QString::fromStdString(*failure) : QString();
    importFailure_->setText(text);
    importFailure_->setToolTip(text);  // the whole text where the line is cut short
    importFailure_->setVisible(failure.has_value());
}

void AppearanceTab::showPanelTextColor() {
    // Casts the enum to an index, matching the choices order set up in buildSizeCard.
    panelTextColorControl_->setCurrentIndex(static_cast<int>(store_.settingsStore().panelTextColor()));
}

void AppearanceTab::showTheme() {
    const QuotaSnapshot& snapshot = store_.snapshot();
    // The theme follows the latest snapshot's remaining ratio and over-quota flag.
    const StatusTheme theme = StatusTheme::forRemainingRatio(snapshot.remainingRatio, snapshot.isOverQuota);
    // The primary colour is captured by value, so the label keeps it whatever the palette until
    // the next call.
    iconSizeValue_->setColor([primary = theme.primary](const QPalette&) { return primary; });
    // Asks for a repaint so the label is drawn in the new colour.
    iconSizeValue_->update();
    // Given settings, snapshot and theme together, so this one method refreshes the preview on
    // both settings and snapshot changes.
    badge_->setState(store_.settings(), snapshot, theme);
}

}  // namespace halvorn
