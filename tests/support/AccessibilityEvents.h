// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

// Records the accessibility events that Qt passes on to assistive tools (the changes of a
// name, a description or a value). Qt hands every
// event to its platform's accessibility bridges (on Linux desktops the AT-SPI bridge); a
// bridge plugin built into the test program receives them the same way, also on the
// offscreen platform, where no assistive tool is listening.
class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        QString name;    // the object's accessible name when the event was sent
        QVariant value;  // the new value of a ValueChanged event
    };

    // Records from now until the end of the object's life (one recorder at a time).
    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    // The events of that type about `object`, in the order they were sent.
    QList<Event> about(const QObject* object, QAccessible::Event type) const;
    void clear() { events_.clear(); }

    // Called by the bridge.
    void record(QAccessibleEvent* event);

private:
    QList<Event> events_;
};
