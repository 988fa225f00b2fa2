#include "support/WindowFixture.h"

#include "gui/ConversionRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

WindowFixture::WindowFixture() {
    settings = std::make_unique<SettingsStore>(settingsFile());
}

MainWindow& WindowFixture::create() {
    window.reset();
    settings = std::make_unique<SettingsStore>(settingsFile());
    AppContext context;
    context.programFolder = QDir::toNativeSeparators(programDir.path());
    context.settings = settings.get();
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    context.drawChance = [this] { return chance; };
    context.endProgram = [this] { ++endProgramCalls; };
    window = std::make_unique<MainWindow>(context);
    return *window;
}

MainWindow& WindowFixture::start() {
    MainWindow& w = create();
    w.Form_Load();
    return w;
}

bool WindowFixture::convert() {
    QSignalSpy ended(window->conversionRun, &ConversionRun::finished);
    window->PushButton2->click();
    return !ended.isEmpty() || ended.wait(60000);
}

QString WindowFixture::stored(const QString& key) const {
    QSettings view(settingsFile(), QSettings::IniFormat);
    return view.value(QStringLiteral("Tessarine Studio/") + key, QStringLiteral("<absent>"))
        .toString();
}

void WindowFixture::store(const QString& key, const QString& value) {
    QSettings view(settingsFile(), QSettings::IniFormat);
    view.setValue(QStringLiteral("Tessarine Studio/") + key, value);
    view.sync();
}

QString WindowFixture::writeFile(const QString& root, const QString& relative,
                                 const QByteArray& content) {
    const QString path = root + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}
