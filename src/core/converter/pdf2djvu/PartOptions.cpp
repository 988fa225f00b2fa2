// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/PartOptions.h"

#include "core/converter/pdf2djvu/ConverterOptions.h"

namespace {

// Gives the reason a single option keeps the document from being split, or an empty string. Only
// the page id and page title template options are looked at. The value is taken as everything
// after the option name and one more character. For example, "--page-id-template=p-dpage.djvu"
// gives the value "p-dpage.djvu", which holds "dpage", so the option is refused.
QString templateRefusal(const QString& option) {
    const QString name = converterOptionName(option);
    const bool idTemplate = name == QLatin1String("--page-id-template");
    const bool titleTemplate = name == QLatin1String("--page-title-template");
    if (!idTemplate && !titleTemplate) {
        return QString();
    }
    const QString value = option.mid(name.size() + 1);
    if (value.contains(QLatin1String("dpage"))) {
        return QStringLiteral("%1 counts the pages converted (dpage)").arg(name);
    }
    // A title template is refused only when "label" and '*' both appear somewhere in its value.
    // They need not appear together.
    if (titleTemplate && value.contains(QLatin1String("label")) && value.contains(u'*')) {
        return QStringLiteral("%1 sizes the label by the pages converted (*)").arg(name);
    }
    return QString();
}

}  // namespace

// Returns the refusal of the first option that has one. Later options are not looked at, so the
// user sees one reason at a time.
QString splitRefusal(const QStringList& options) {
    for (const QString& option : options) {
        const QString refusal = templateRefusal(option);
        if (!refusal.isEmpty()) {
            return refusal;
        }
    }
    return QString();
}

double firstRangePageCost(const QStringList& options, bool lightPages) {
    // The factor is 1.15 only for light pages whose metadata is kept; otherwise it is 1.0.
    return lightPages && !options.contains(QStringLiteral("--no-metadata")) ? 1.15 : 1.0;
}

// For example, the range from 121 to 240 that is not the first gets "--pages=121-240 --no-metadata
// --no-outline" after the user's options.
QStringList partConverterOptions(const QStringList& options, int firstPage, int lastPage,
                                 bool firstRange) {
    QStringList result = options;
    result << QStringLiteral("--pages=%1-%2").arg(firstPage).arg(lastPage);
    if (!firstRange) {
        result << QStringLiteral("--no-metadata") << QStringLiteral("--no-outline");
    }
    return result;
}
