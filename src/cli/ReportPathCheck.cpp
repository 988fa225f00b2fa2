// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportPathCheck.h"

#include "cli/ResultLog.h"
#include "cli/TerminalText.h"
#include "core/paths/PathHelpers.h"
#include "core/paths/PathIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// Names in an output folder are compared without regard to case on Windows and exactly elsewhere.
Qt::CaseSensitivity nameCase() {
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// True only for a non-empty run of the ASCII digits 0 to 9, so "2" and "12" pass while "", "-1"
// and " 2" do not.
bool isNumber(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

}  // namespace

// Any ".tessarine-....part" name is claimed whatever the wanted name is. Example, when
// removeFileExtension gives "a" for "a.djvu": prefix "a (", suffix ").djvu"; "a (12).djvu" leaves
// "12" between them, while "a ().djvu" is refused by the length test because nothing lies between.
bool mayBeClaimedAs(const QString& name, const QString& wantedName) {
    if (name.startsWith(QStringLiteral(".tessarine-")) && name.endsWith(QStringLiteral(".part"))) {
        return true;
    }
    if (name.compare(wantedName, nameCase()) == 0) {
        return true;
    }
    const QString stem = removeFileExtension(wantedName);
    const QString extension = wantedName.mid(stem.size());
    const QString prefix = stem + QStringLiteral(" (");
    const QString suffix = QStringLiteral(")") + extension;
    if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix, nameCase()) ||
        !name.endsWith(suffix, nameCase())) {
        return false;
    }
    return isNumber(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

// Each link is replaced by its target for at most kMaxLinks steps, so a loop of links ends rather
// than running forever; the end need not exist, and resolvedPath() then resolves its folders.
QString linkChainTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            break;
        }
        current = info.symLinkTarget();  // absolute, also when it leads nowhere
    }
    return resolvedPath(current);
}

// Existing sources and planned outputs are keyed by identity, so a hard link or another path to
// one of them is found; a source that does not exist is kept by its resolved path instead. Wanted
// outputs are grouped into one rule per folder text, and a folder that does not exist makes no
// rule.
ReportPathCheck::ReportPathCheck(const QStringList& sources, const QStringList& wantedOutputs,
                                 const QStringList& plannedOutputs) {
    for (const QString& source : sources) {
        if (const auto id = fileIdentity(source)) {
            sources_.emplace(*id, source);
        } else {
            missingSources_.insert(resolvedPath(source), source);
        }
    }
    for (const QString& output : plannedOutputs) {
        if (const auto id = fileIdentity(output)) {
            outputs_.emplace(*id, output);
        }
    }
    QHash<QString, int> ruleOfFolder;  // folder text -> index in rules_
    for (const QString& wanted : wantedOutputs) {
        const QString folder = QFileInfo(wanted).absolutePath();
        auto rule = ruleOfFolder.constFind(folder);
        if (rule == ruleOfFolder.constEnd()) {
            const auto id = fileIdentity(folder);
            if (!id) {
                continue;  // no folder, nothing to write into
            }
            rule = ruleOfFolder.insert(folder, static_cast<int>(rules_.size()));
            rules_.append({*id, folder, {}});
        }
        // The same name may be added more than once; it gives the same answers for each copy.
        rules_[*rule].wantedNames << QFileInfo(wanted).fileName();
    }
}

QString ReportPathCheck::problemWithIdentity(const FileIdentity& id) const {
    if (const auto source = sources_.find(id); source != sources_.end()) {
        return QStringLiteral("is a source of the run (%1)").arg(shownName(source->second));
    }
    if (const auto output = outputs_.find(id); output != outputs_.end()) {
        return QStringLiteral("is an output of the run (%1)").arg(shownName(output->second));
    }
    return QString();
}

QString ReportPathCheck::problemWithName(const QString& resolvedTarget) const {
    if (const auto source = missingSources_.constFind(resolvedTarget);
        source != missingSources_.constEnd()) {
        return QStringLiteral("is a source of the run (%1)").arg(shownName(*source));
    }
    const QFileInfo target(resolvedTarget);
    const auto folder = fileIdentity(target.absolutePath());
    if (!folder) {
        return QString();
    }
    const QString name = target.fileName();
    // Every rule is tried, because two folder texts that lead to the same folder make separate
    // rules with equal identities.
    for (const NameRule& rule : rules_) {
        if (!(rule.folder == *folder)) {
            continue;
        }
        for (const QString& wanted : rule.wantedNames) {
            if (mayBeClaimedAs(name, wanted)) {
                return QStringLiteral(
                           "lies in the output folder %1 under a name that a result "
                           "of the run may take (%2)")
                    .arg(shownName(rule.folderText), shownName(wanted));
            }
        }
    }
    return QString();
}

// An existing report is first compared by identity with the sources and outputs; then the name its
// link chain ends at is checked, which also covers a report that does not exist yet and a dangling
// link.
QString ReportPathCheck::problemWith(const QString& reportPath) const {
    if (const auto id = fileIdentity(reportPath)) {
        const QString problem = problemWithIdentity(*id);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return problemWithName(linkChainTarget(reportPath));
}

// The descriptor must be the very file the path names now; when either cannot be identified or
// they differ, the open is refused. Otherwise the path is checked again, as something else may
// stand there since the first check.
QString ReportPathCheck::problemWithOpened(const QString& reportPath, int fd) const {
    const auto opened = openFileIdentity(fd);
    const auto now = fileIdentity(reportPath);
    if (!opened || !now || !(*opened == *now)) {
        return QStringLiteral("was replaced while it was opened");
    }
    return problemWith(reportPath);
}

// Standard output ("-") is opened without any check. For a file the order is: check the path, open
// it, check what was opened, and close the log again if that last check fails.
QString openCheckedReport(ResultLog& log, const QString& reportPath, const ReportPathCheck& check) {
    const QString shown = shownName(reportPath);
    if (reportPath == QStringLiteral("-")) {
        return log.open(reportPath) ? QString()
                                    : QStringLiteral(
                                          "Cannot write the report to the standard "
                                          "output.");
    }
    QString problem = check.problemWith(reportPath);
    if (problem.isEmpty()) {
        if (!log.open(reportPath)) {
            return QStringLiteral("Cannot write the report %1: %2")
                .arg(shown, withoutControls(log.errorString()));
        }
        problem = check.problemWithOpened(reportPath, log.descriptor());
        if (problem.isEmpty()) {
            return QString();
        }
        // After this the log's descriptor is -1, so write() drops every record instead of
        // appending to the refused file.
        log.close();
    }
    // Only a problem found by the check reaches this sentence; an open failure was returned above
    // with the system's reason.
    return QStringLiteral("The report %1 %2; choose another file for --report.")
        .arg(shown, problem);
}
