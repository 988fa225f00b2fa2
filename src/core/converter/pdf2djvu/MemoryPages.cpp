// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/MemoryPages.h"

#include "platform/ProcessControl.h"

#include <QStringList>

#include <optional>

namespace {

const QString& hugePagesSetting() {
    static const QString name = QStringLiteral("glibc.malloc.hugetlb");
    return name;
}

// The value of the large-pages setting among "name=value" settings joined by ':' (the last
// one named counts); nothing when none names it.
std::optional<QString> hugePagesValue(const QString& tunables) {
    std::optional<QString> value;
    for (const QString& setting : tunables.split(u':', Qt::SkipEmptyParts)) {
        if (setting.section(u'=', 0, 0) == hugePagesSetting()) {
            value = setting.section(u'=', 1);
        }
    }
    return value;
}

// Linux passes no single "NAME=value" string of more than 32 pages of 4096 bytes (with its
// closing zero) to a program; a longer one makes every start fail with "Argument list too
// long".
constexpr qsizetype kLongestEnvironmentString = 32 * 4096 - 1;

bool fitsEnvironment(const QString& tunables) {
    return QStringLiteral("GLIBC_TUNABLES=").size() + tunables.toLocal8Bit().size() <=
           kLongestEnvironmentString;
}

}  // namespace

QString converterMemoryTunables(const QString& inherited) {
#ifdef Q_OS_LINUX
    // The user's own choice of the setting wins.
    if (hugePagesValue(inherited)) {
        return inherited;
    }
    const QString ours = hugePagesSetting() + QStringLiteral("=1");
    const QString joined = inherited.isEmpty() ? ours : inherited + u':' + ours;
    return fitsEnvironment(joined) ? joined : inherited;
#else
    return inherited;
#endif
}

void addConverterMemoryTunables(QProcessEnvironment& environment) {
    const QString name = QStringLiteral("GLIBC_TUNABLES");
    const QString tunables = converterMemoryTunables(environment.value(name));
    if (!tunables.isEmpty()) {
        environment.insert(name, tunables);
    }
}

bool tunablesChooseLargePages(const QString& tunables) {
    const std::optional<QString> value = hugePagesValue(tunables);
    return value == QLatin1String("1") || value == QLatin1String("2");
}

bool converterGetsLargePages() {
    return systemOffersLargePages() && tunablesChooseLargePages(converterMemoryTunables(
                                           qEnvironmentVariable("GLIBC_TUNABLES")));
}
