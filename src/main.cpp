#include "app/AppContext.h"
#include "app/AppIcon.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "platform/Dialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarine Studio"));
    QApplication::setOrganizationName(QStringLiteral("Orvandel"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARINE_VERSION));
    QApplication::setWindowIcon(drawApplicationIcon());

    AppContext context = productionContext();
    MainWindow window(context);
    context.settings->setProblemHandler([&window, &context](const QString& problem) {
        context.dialogs->messageBox(&window, problem, window.applicationTitle(), MessageButtons::Ok,
                                    MessageIcon::Warning);
    });
    window.Form_Load();
    window.showCentred();
    return app.exec();
}
