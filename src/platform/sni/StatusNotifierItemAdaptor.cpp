/*
 * Forwards in both directions: each property read asks the StatusNotifierItem for its current
 * value, and each method a host calls is handed to the item's handlers. The constructor relays the
 * item's change signals as the interface's own signals, and those signals are what prompt hosts to
 * read the properties again.
 */
#include "sni/StatusNotifierItemAdaptor.h"

#include "sni/StatusNotifierItem.h"

namespace halvorn {

// Parented to the item, the adaptor lives as long as it does and is exported when the item
// registers with ExportAdaptors; each connect relays one signal of the item straight on as a bus
// signal.
StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {
    connect(item, &StatusNotifierItem::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
    connect(item, &StatusNotifierItem::newToolTip, this, &StatusNotifierItemAdaptor::NewToolTip);
    connect(item, &StatusNotifierItem::newLabel, this, &StatusNotifierItemAdaptor::XAyatanaNewLabel);
}

QString StatusNotifierItemAdaptor::iconName() const { return item_->iconName(); }
QList<sni::IconPixmap> StatusNotifierItemAdaptor::iconPixmap() const { return item_->iconPixmaps(); }
sni::ToolTip StatusNotifierItemAdaptor::toolTip() const { return item_->toolTip(); }
QDBusObjectPath StatusNotifierItemAdaptor::menu() const {
    // A fixed path: the item's menu exporter puts the com.canonical.dbusmenu object there before
    // the item's name is taken.
    return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::menuPath));
}
QString StatusNotifierItemAdaptor::label() const { return item_->label(); }

void StatusNotifierItemAdaptor::Activate(int x, int y) { item_->handleActivate(x, y); }
// A middle click does what a left click does.
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) { item_->handleActivate(x, y); }
void StatusNotifierItemAdaptor::ContextMenu(int x, int y) { item_->handleContextMenu(x, y); }
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

}  // namespace halvorn
