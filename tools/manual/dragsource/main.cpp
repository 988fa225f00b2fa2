// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for another program's file browser: pressing in its window drags the files
// given on the command line.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
class Source : public QWidget {
public:
    QStringList files;

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        Qt::DropAction a = drag->exec(Qt::CopyAction);
        printf("drag ended with action %d\n", int(a));
        fflush(stdout);
    }
};
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Source s;
    for (int i = 1; i < argc; ++i)
        s.files << QString::fromLocal8Bit(argv[i]);
    s.setGeometry(0, 0, 120, 120);
    s.show();
    return app.exec();
}
