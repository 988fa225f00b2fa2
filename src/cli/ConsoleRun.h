#pragma once

#include <QString>
#include <QStringList>

class ConsoleReporter;
struct ConvertRequest;

// The source files that command-line paths stand for, in order: a file as it is named, a
// folder by the folder-tree scan of "Add All PDF File(s) In Folder" with the pattern
// "*." + extension. Failures of the scan are printed by `reporter` as "folder: reason" lines.
QStringList collectSources(const QStringList& paths, const QString& extension,
                           ConsoleReporter& reporter);

// Converts what the request names, showing progress and a summary on the error output,
// and stops cleanly on Ctrl-C or SIGTERM. Needs a QCoreApplication; creates no widget.
// Returns the exit status (see ExitStatus).
int runConversion(const ConvertRequest& request);
