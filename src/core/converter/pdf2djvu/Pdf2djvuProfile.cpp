// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterProfile.h"
#include "core/converter/pdf2djvu/ConverterCommand.h"
#include "core/converter/pdf2djvu/ConverterProgress.h"
#include "core/converter/pdf2djvu/FailureReasons.h"
#include "core/converter/pdf2djvu/HelpText.h"
#include "core/converter/pdf2djvu/MemoryPages.h"

#include <QProcessEnvironment>

namespace {

class Pdf2djvuPageLines : public ConverterPageLines {
public:
    // Reports a line as a page line when ConverterPageProgress::addLine gives a non-empty result
    // for it. The count of pages done is kept inside that progress object.
    bool addLine(const QString& line) override { return !progress_.addLine(line).isEmpty(); }
    int pagesDone() const override { return progress_.pagesDone(); }

private:
    ConverterPageProgress progress_;
};

// "-v" first when its page lines are wanted and the user's options do not ask for it.
QStringList optionsOf(const ConverterCall& call) {
    // Only the exact words "-v" and "--verbose" count as asking for verbose output already.
    const bool hasIt = call.options.contains(QStringLiteral("-v")) ||
                       call.options.contains(QStringLiteral("--verbose"));
    // For example, with page lines wanted, the options {"--dpi=300"} become {"-v", "--dpi=300"}.
    // If "--verbose" is already there, the options are passed unchanged, so the flag is never
    // given twice.
    return call.pageLines && !hasIt ? QStringList{QStringLiteral("-v")} + call.options
                                    : call.options;
}

class Pdf2djvuProfile : public ConverterProfile {
public:
    // Both the arguments that are run and the command line shown to the user go through optionsOf.
    // This keeps the shown text the same as what is actually started.
    QStringList arguments(const ConverterCall& call) const override {
        return converterArguments(call.output, call.source, call.threads, optionsOf(call));
    }
    QString commandLineText(const QString& program, const ConverterCall& call) const override {
        return ::commandLineText(program, call.output, call.source, call.threads, optionsOf(call));
    }
    bool helpOffersThreads(const QString& helpText) const override {
        return ::helpOffersThreads(helpText);
    }
    bool helpOffersPageLines(const QString& helpText) const override {
        return ::helpOffersPageLines(helpText);
    }
    std::unique_ptr<ConverterPageLines> followPageLines() const override {
        return std::make_unique<Pdf2djvuPageLines>();
    }
    ConverterReason reasonFromErrorOutput(const QStringList& lines) const override {
        // The reason's text comes from the pdf2djvu failure parser. Whether it counts as diagnosed
        // is decided by isDiagnosedReason on that same text.
        const QString text = ::reasonFromErrorOutput(lines);
        // pdf2djvu lets DjVuLibre's exception end it when a write fails.
        return ConverterReason{text, isDiagnosedReason(text),
                               text.contains(QStringLiteral("DJVU::GException"))};
    }
    // Called on the environment a converter child will inherit. It adds the large-page setting to
    // GLIBC_TUNABLES as MemoryPages.h describes.
    void adjustEnvironment(QProcessEnvironment& environment) const override {
        addConverterMemoryTunables(environment);
    }
    bool getsLargePages() const override { return converterGetsLargePages(); }
};

}  // namespace

// The profile is a function-local static. It is built once on the first call and lives until the
// program ends, so the returned reference stays valid.
const ConverterProfile& pdf2djvuProfile() {
    static const Pdf2djvuProfile profile;
    return profile;
}
