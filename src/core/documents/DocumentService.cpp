// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/DocumentService.h"

#include <QFile>

#include <cstring>

namespace {

// Fault numbers sent by the child are accepted only from 1 up to this value. This relies on
// ComponentMissing staying the enum's last member, so a fault added after it must change this
// line.
constexpr int kLastFault = static_cast<int>(DjvuFault::ComponentMissing);

}  // namespace

bool isDocumentServiceCall(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kReadDocumentsArgument) == 0;
}

// For example, a request for the pages of "/a.pdf" is the byte 'P', the path in the local file
// encoding, and a NUL byte.
QByteArray documentRequest(DocumentRequest what, const QString& path) {
    return static_cast<char>(what) + QFile::encodeName(path) + '\0';
}

QByteArray pageCountAnswer(PageCount pages) {
    // A count of 12 becomes "12\n". Nothing or a count of zero or less becomes "-\n".
    return (pages && *pages > 0 ? QByteArray::number(*pages) : QByteArrayLiteral("-")) + '\n';
}

PageCount readPageCountAnswer(const QByteArray& line) {
    bool ok = false;
    const int pages = line.trimmed().toInt(&ok);
    // "-" fails toInt and gives nothing, as do zero and negative numbers. Surrounding whitespace
    // such as the line break is trimmed first.
    return ok && pages > 0 ? PageCount(pages) : std::nullopt;
}

QByteArray resultCheckAnswer(const ResultReading& reading) {
    if (reading.fault != DjvuFault::None) {
        // A structure fault is sent as its enum number. For example, BadChunk is "!4\n".
        return '!' + QByteArray::number(static_cast<int>(reading.fault)) + '\n';
    }
    return pageCountAnswer(reading.pages);
}

ResultReading readResultCheckAnswer(const QByteArray& line) {
    ResultReading reading;
    // An empty line means the child gave no answer. The reading keeps its defaults: fault
    // Unreadable and no pages.
    reading.answered = !line.isEmpty();
    if (!reading.answered) {
        return reading;
    }
    if (line.startsWith('!')) {
        bool ok = false;
        // For example, "!4\n" reads back as BadChunk, while "!0" or "!x" read as Unreadable.
        const int fault = line.mid(1).trimmed().toInt(&ok);
        // A number that names no fault, or "none", is no answer a sound child gives.
        reading.fault = ok && fault > 0 && fault <= kLastFault ? static_cast<DjvuFault>(fault)
                                                               : DjvuFault::Unreadable;
        return reading;
    }
    // A line without '!' means the structure was sound. Its pages may still be nothing when the
    // line is "-".
    reading.fault = DjvuFault::None;
    reading.pages = readPageCountAnswer(line);
    return reading;
}
