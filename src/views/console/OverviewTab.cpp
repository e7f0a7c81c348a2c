/*
 * Builds the overview tab: three cards of switches plus a button to reset the floating bar's
 * position. Most switches are ToggleRows bound to a getter and setter on the settings store.
 * showSettings refreshes them all whenever the settings or the quota-alert flag change, so the
 * store stays the source of truth and a write shows only after its change signal. The
 * launch-at-login switch instead shows the console's draft value, writes each flip to the settings
 * store and takes back what the store reports. The reset row is visible only while the floating
 * HUD is on.
 */
#include "OverviewTab.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "AppStateStore.h"
#include "ConsoleDrafts.h"
#include "SectionCard.h"
#include "ToggleRow.h"
#include "ToggleSwitch.h"
#include "ViewColors.h"
#include "components/GlassButton.h"
#include "components/HairlineDivider.h"
#include "components/TextLine.h"

namespace halvorn {

namespace {

// A switch bound to one field of the settings: each flip writes the whole value back once.
ToggleRow::Binding settingsField(AppStateStore& store, bool QuotaSettings::*field) {
    // The setter goes through updateSettings with an editing lambda, so only the one field
    // changes. The store is captured by reference and must outlive the row.
    return {
        [&store, field] { return store.settings().*field; },
        [&store, field](bool on) { store.settingsStore().updateSettings([&](QuotaSettings& s) { s.*field = on; }); }};
}

// One module switch: its texts, marked for extraction and translated when the row is built, plus
// the bool field it controls.
struct FieldRow {
    const char* title;
    const char* subtitle;
    bool QuotaSettings::*field;
};

// The rows appear in the modules card in this order.
const FieldRow moduleRows[] = {
    {QT_TRANSLATE_NOOP("Console", "主图标"), QT_TRANSLATE_NOOP("Console", "显示动态额度环、内置图标或自定义图片"),
     &QuotaSettings::showMainIcon},
    {QT_TRANSLATE_NOOP("Console", "Morvanta 额度消耗"),
     QT_TRANSLATE_NOOP("Console", "实时展示剩余比例或 5 小时窗口实际 Token"), &QuotaSettings::showQuotaInBar},
    {QT_TRANSLATE_NOOP("Console", "系统资源占用 (CPU / 内存)"),
     QT_TRANSLATE_NOOP("Console", "原生 /proc 采样，零额外子进程开销"), &QuotaSettings::showResourcesInBar},
    {QT_TRANSLATE_NOOP("Console", "正在运行的应用图标"),
     QT_TRANSLATE_NOOP("Console", "把活跃窗口应用图标直接展示在状态栏中"), &QuotaSettings::showRunningAppsInBar},
};

}  // namespace

OverviewTab::OverviewTab(AppStateStore& store, ConsoleDrafts& drafts, std::function<void()> resetCapsulePosition,
                         QWidget* parent)
    : QWidget(parent), store_(store), drafts_(drafts), resetCapsulePosition_(std::move(resetCapsulePosition)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // Each row is recorded in rows_ so showSettings can refresh it. A divider goes in first only
    // when the card's content layout already holds more than one item.
    const auto addRow = [this](SectionCard* card, ToggleRow* row) {
        if (card->content()->count() > 1) card->content()->addWidget(new HairlineDivider(0.15));
        card->content()->addWidget(row);
        rows_.push_back(row);
    };

    auto* master = new SectionCard(
        QCoreApplication::translate("Console", "状态栏总开关"),
        QCoreApplication::translate("Console", "随时启用 Halvorn 状态栏插件，或一键停用彻底恢复桌面原始面板"));
    // The status item switch goes through the action, not a plain settings write.
    addRow(master, new ToggleRow(QCoreApplication::translate("Console", "启用顶部状态栏插件"),
                                 QCoreApplication::translate(
                                     "Console", "关闭后会立即从系统状态栏移除并停止后台采样，恢复原本样式"),
                                 {[this] { return store_.settings().isStatusBarEnabled; },
                                  [this](bool on) { store_.settingsStore().setStatusBarEnabled(on); }}));
    addRow(master, new ToggleRow(QCoreApplication::translate("Console", "启用桌面悬浮条 (HUD)"),
                                 QCoreApplication::translate(
                                     "Console", "在桌面角落常驻一条轻量级液态玻璃信息胶囊，适合面板空间紧张的桌面"),
                                 settingsField(store_, &QuotaSettings::showFloatingHUD)));
    // A separate widget so showSettings can hide the whole row when the HUD switch is off.
    resetRow_ = new QWidget;
    resetRow_->setObjectName(QStringLiteral("resetPositionRow"));
    auto* reset = new QHBoxLayout(resetRow_);
    reset->setContentsMargins(0, 0, 0, 0);
    reset->addStretch(1);
    resetButton_ =
        new GlassButton(QCoreApplication::translate("Console", "重置悬浮条位置"), GlassButton::ControlSize::small);
    resetButton_->setObjectName(QStringLiteral("resetPositionButton"));
    // An empty callback leaves the button doing nothing.
    connect(resetButton_, &QAbstractButton::clicked, this, [this] {
        if (resetCapsulePosition_) resetCapsulePosition_();
    });
    reset->addWidget(resetButton_);
    master->content()->addWidget(resetRow_);
    stack->addWidget(master);

    auto* modules = new SectionCard(QCoreApplication::translate("Console", "状态栏显示模块"),
                                    QCoreApplication::translate("Console", "按需自由组合需要常驻在状态栏上的组件"));
    for (const FieldRow& row : moduleRows) {
        addRow(modules,
               new ToggleRow(QCoreApplication::translate("Console", row.title),
                             QCoreApplication::translate("Console", row.subtitle), settingsField(store_, row.field)));
    }
    stack->addWidget(modules);

    auto* behaviour = new SectionCard(QCoreApplication::translate("Console", "常规行为"),
                                      QCoreApplication::translate("Console", "控制管理器窗口关闭与开机行为"));
    addRow(behaviour, new ToggleRow(QCoreApplication::translate("Console", "关闭本窗口后在任务栏隐藏图标"),
                                    QCoreApplication::translate("Console", "仅保留状态栏入口，保持任务栏整洁"),
                                    settingsField(store_, &QuotaSettings::hideDockWhenClosed)));
    // The launch row is a plain layout, not a ToggleRow, so it takes its divider here and stays
    // out of rows_. The next addRow then adds the divider below it.
    behaviour->content()->addWidget(new HairlineDivider(0.15));
    auto* launchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new TextLine(12.5, FontWeight::medium, ViewColors::label);
    title->setText(QCoreApplication::translate("Console", "登录时自动启动"));
    texts->addWidget(title);
    note_ = new TextLine(10.5, FontWeight::regular, ViewColors::systemOrange);
    note_->setObjectName(QStringLiteral("launchAtLoginNote"));
    // The Ignored horizontal policy keeps a long note from widening the card.
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(note_);
    launchRow->addLayout(texts, 1);
    launchSwitch_ = new ToggleSwitch;
    launchSwitch_->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    launchSwitch_->setAccessibleName(QCoreApplication::translate("Console", "登录时自动启动"));
    connect(launchSwitch_, &ToggleSwitch::toggled, this, &OverviewTab::launchAtLoginChanged);
    launchRow->addWidget(launchSwitch_, 0, Qt::AlignVCenter);
    behaviour->content()->addLayout(launchRow);
    addRow(behaviour, new ToggleRow(QCoreApplication::translate("Console", "额度提醒"),
                                    QCoreApplication::translate(
                                        "Console", "剩余额度低于 20%、10% 或用尽时发送桌面通知，恢复后再提醒一次"),
                                    {[this] { return store_.settingsStore().quotaAlertsEnabled(); },
                                     [this](bool on) { store_.settingsStore().setQuotaAlertsEnabled(on); }}));
    stack->addWidget(behaviour);

    // The alert flag has its own change signal, so it also refreshes the rows. The three calls
    // below fill the rows, the note and the launch switch at construction.
    connect(&store_.settingsStore(), &SettingsStore::settingsChanged, this, &OverviewTab::showSettings);
    connect(&store_.settingsStore(), &SettingsStore::launchAtLoginStatusNoteChanged, this, &OverviewTab::showNote);
    connect(&store_.settingsStore(), &SettingsStore::quotaAlertsEnabledChanged, this, &OverviewTab::showSettings);
    showSettings();
    showNote();
    showDraft();
}

void OverviewTab::showSettings() {
    for (ToggleRow* row : rows_) row->refresh();
    // Tracks the HUD setting, so turning the HUD off hides the reset button.
    resetRow_->setVisible(store_.settings().showFloatingHUD);
}

void OverviewTab::showNote() {
    const auto& note = store_.settingsStore().launchAtLoginStatusNote();
    // An absent note hides the line. A present but empty string still shows an empty line.
    note_->setText(note ? QString::fromStdString(*note) : QString());
    note_->setVisible(note.has_value());
}

void OverviewTab::showDraft() {
    // Blocked so showing the draft does not run launchAtLoginChanged, which would write the value
    // back to the settings store.
    const QSignalBlocker quiet(launchSwitch_);
    launchSwitch_->setChecked(drafts_.launchAtLogin);
    launchSwitch_->update();
}

// Stores the value in the draft, asks the settings store to apply it, then treats the read-back as
// the truth. Example: switching on when the system refuses reads back false. The switch is set
// back off, which runs this handler with false; that sets false, reads false back and stops there.
void OverviewTab::launchAtLoginChanged(bool value) {
    drafts_.launchAtLogin = value;
    store_.settingsStore().setLaunchAtLogin(value);
    const bool readBack = store_.settingsStore().launchAtLoginEnabled();
    drafts_.launchAtLogin = readBack;
    // A read-back that differs is itself a change of the switch, and is handled the same way, once.
    if (readBack != value) {
        launchSwitch_->setChecked(readBack);  // emits toggled: runs this handler again
    }
}

}  // namespace halvorn
