// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge is a static plugin of the test program: it must be compiled as one.
#define QT_STATICPLUGIN

#include "support/AccessibilityEvents.h"

#include <QAccessibleBridgePlugin>
#include <QtPlugin>

namespace {

AccessibilityEvents* recorder = nullptr;

class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
        if (recorder) {
            recorder->record(event);
        }
    }
};

}  // namespace

// Qt loads the bridge (once per process) with the first accessibility event.
class RecordingBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "AccessibilityEvents.json")
public:
    QAccessibleBridge* create(const QString&) override { return new RecordingBridge; }
};

Q_IMPORT_PLUGIN(RecordingBridgePlugin)

AccessibilityEvents::AccessibilityEvents() {
    recorder = this;
}

AccessibilityEvents::~AccessibilityEvents() {
    if (recorder == this) {
        recorder = nullptr;
    }
}

void AccessibilityEvents::record(QAccessibleEvent* event) {
    // Only changes of live objects: events about objects being created or destroyed are
    // left alone, their objects may be half built or half gone.
    const QAccessible::Event type = event->type();
    if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged &&
        type != QAccessible::ValueChanged) {
        return;
    }
    Event seen{type, event->object(), QString(), QVariant()};
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        seen.name = iface->text(QAccessible::Name);
    }
    if (type == QAccessible::ValueChanged) {
        seen.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    }
    events_ << seen;
}

QList<AccessibilityEvents::Event> AccessibilityEvents::about(const QObject* object,
                                                             QAccessible::Event type) const {
    QList<Event> found;
    for (const Event& e : events_) {
        if (e.type == type && e.object == object) {
            found << e;
        }
    }
    return found;
}

#include "AccessibilityEvents.moc"
