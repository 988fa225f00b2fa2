// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up baseline: a bare Qt program that shows an empty widget and quits once it
// has been painted, as "tessarine-studio --quit-after-show" does with its window.
//
//     bare_window [--label]    with --label the widget shows one line of text, so that the
//                              font set-up that any text needs is counted too

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

class QuitOnPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget widget;
    QuitOnPaint quitter;
    widget.installEventFilter(&quitter);
    if (app.arguments().contains(QStringLiteral("--label"))) {
        new QLabel(QStringLiteral("PDF File(s)"), &widget);
    }
    widget.resize(640, 480);
    widget.show();
    return app.exec();
}
