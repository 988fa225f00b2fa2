// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/DocumentService.h"

#include "platform/MemoryLimit.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The address sanitizer reserves terabytes of address space for itself: a sanitized build
// reads without the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMayLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMayLimitAddressSpace = false;
#else
constexpr bool kMayLimitAddressSpace = true;
#endif
#else
constexpr bool kMayLimitAddressSpace = true;
#endif

constexpr int kLastFault = static_cast<int>(DjvuFault::ComponentMissing);

ResultReading readResult(const QString& path) {
    ResultReading reading;
    reading.answered = true;
    reading.fault = checkDjvuFile(path).fault;
    if (reading.fault == DjvuFault::None) {
        reading.pages = countDjvuPages(path);
    }
    return reading;
}

QByteArray answer(char what, const QString& path) {
    if (what == static_cast<char>(DocumentRequest::ResultCheck)) {
        if (kMayLimitAddressSpace) {
            limitAddressSpace(kCountMemoryLimit + 2 * qMax<qint64>(QFileInfo(path).size(), 0));
        }
        return resultCheckAnswer(readResult(path));
    }
    if (kMayLimitAddressSpace) {
        limitAddressSpace(kCountMemoryLimit);
    }
    return what == static_cast<char>(DocumentRequest::SourcePages)
               ? pageCountAnswer(countPdfPages(path))
               : QByteArrayLiteral("-\n");
}

}  // namespace

bool isDocumentServiceCall(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kReadDocumentsArgument) == 0;
}

QByteArray documentRequest(DocumentRequest what, const QString& path) {
    return static_cast<char>(what) + QFile::encodeName(path) + '\0';
}

QByteArray pageCountAnswer(PageCount pages) {
    return (pages && *pages > 0 ? QByteArray::number(*pages) : QByteArrayLiteral("-")) + '\n';
}

PageCount readPageCountAnswer(const QByteArray& line) {
    bool ok = false;
    const int pages = line.trimmed().toInt(&ok);
    return ok && pages > 0 ? PageCount(pages) : std::nullopt;
}

QByteArray resultCheckAnswer(const ResultReading& reading) {
    if (reading.fault != DjvuFault::None) {
        return '!' + QByteArray::number(static_cast<int>(reading.fault)) + '\n';
    }
    return pageCountAnswer(reading.pages);
}

ResultReading readResultCheckAnswer(const QByteArray& line) {
    ResultReading reading;
    reading.answered = !line.isEmpty();
    if (!reading.answered) {
        return reading;
    }
    if (line.startsWith('!')) {
        bool ok = false;
        const int fault = line.mid(1).trimmed().toInt(&ok);
        // A number that names no fault, or "none", is no answer a sound child gives.
        reading.fault = ok && fault > 0 && fault <= kLastFault ? static_cast<DjvuFault>(fault)
                                                               : DjvuFault::Unreadable;
        return reading;
    }
    reading.fault = DjvuFault::None;
    reading.pages = readPageCountAnswer(line);
    return reading;
}

int runDocumentService(std::FILE* in, std::FILE* out) {
    QByteArray request;
    for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        if (c != '\0') {
            request.append(static_cast<char>(c));
            continue;
        }
        const QByteArray line = request.isEmpty()
                                    ? QByteArrayLiteral("-\n")
                                    : answer(request.at(0), QFile::decodeName(request.mid(1)));
        request.clear();
        if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out) !=
                static_cast<size_t>(line.size()) ||
            std::fflush(out) != 0) {
            return 1;  // the program that asked has gone
        }
    }
    return 0;
}
