/*
 * Declares the adaptor whose properties, slots and signals Qt exports on the item's object.
 * Getters either return fixed text and values or ask the owning StatusNotifierItem. Several
 * properties share one getter: both accessible descriptions read the title, the label guide reads
 * the label, and the theme path, overlay and attention names all read empty. Incoming method calls
 * are forwarded to the item.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

#include "sni/SniTypes.h"

namespace halvorn {

class StatusNotifierItem;

// The org.kde.StatusNotifierItem interface as hosts see it. The menu is exported beside it over
// com.canonical.dbusmenu; hosts that call ContextMenu instead get the program's own menu.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<halvorn::sni::IconPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<halvorn::sni::IconPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<halvorn::sni::IconPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(halvorn::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString IconAccessibleDesc READ title)
    Q_PROPERTY(QString AttentionAccessibleDesc READ title)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)

public:
    // The item must outlive no adaptor of its own: the adaptor is its child and keeps only a raw
    // pointer to it.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("halvorn"); }
    QString title() const { return QStringLiteral("Halvorn"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // Backs IconThemePath and the overlay and attention icon names, so hosts never get a theme
    // path or extra names.
    QString emptyText() const { return {}; }
    QString iconName() const;
    QList<sni::IconPixmap> iconPixmap() const;
    // Backs the overlay and attention pixmaps: hosts always get empty lists.
    QList<sni::IconPixmap> noPixmaps() const { return {}; }
    sni::ToolTip toolTip() const;
    // False, so a host sends a left click to Activate rather than opening the menu itself.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const;

public slots:
    // Coordinates arrive in device pixels and pass on unchanged; the item converts them, and
    // treats 0,0 as no position.
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewTitle();
    // Carries the item's newLabel, which passes the same text as label and guide.
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem* item_;
};

}  // namespace halvorn
