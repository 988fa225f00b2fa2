// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/ReadingService.h"

#include "core/documents/DjvuFileCheck.h"
#include "core/documents/DocumentService.h"
#include "core/documents/PageReading.h"
#include "platform/MemoryLimit.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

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
// A compiler that offers neither __SANITIZE_ADDRESS__ nor __has_feature is taken as unsanitized,
// and its builds read under the limit.
constexpr bool kMayLimitAddressSpace = true;
#endif

// The DjVu structure is checked before the library sees the file; on any fault the pages stay
// unset, and answered is set either way, so the reply still reports the fault.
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
            // The whole file passes through the library's memory, so the limit grows by twice its
            // size: a 100 MB result gets 512 + 200 = 712 MB; a negative size counts as zero.
            limitAddressSpace(kCountMemoryLimit + 2 * qMax<qint64>(QFileInfo(path).size(), 0));
        }
        return resultCheckAnswer(readResult(path));
    }
    if (kMayLimitAddressSpace) {
        limitAddressSpace(kCountMemoryLimit);
    }
    // Any request kind not known here is answered "-", just as an unknown count is.
    return what == static_cast<char>(DocumentRequest::SourcePages)
               ? pageCountAnswer(countPdfPages(path))
               : QByteArrayLiteral("-\n");
}

}  // namespace

int runDocumentService(std::FILE* in, std::FILE* out) {
    QByteArray request;
    // Each request ends at a NUL; its first byte is the kind of request and the rest is the path
    // in the local file name encoding.
    for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        if (c != '\0') {
            request.append(static_cast<char>(c));
            continue;
        }
        // An empty request still gets "-", so each NUL gets exactly one line and the answers stay
        // in step with the requests.
        const QByteArray line = request.isEmpty()
                                    ? QByteArrayLiteral("-\n")
                                    : answer(request.at(0), QFile::decodeName(request.mid(1)));
        request.clear();
        // Flushed after every answer so the parent gets the line while the reader waits for the
        // next request.
        if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out) !=
                static_cast<size_t>(line.size()) ||
            std::fflush(out) != 0) {
            return 1;  // the program that asked has gone
        }
    }
    // Input has ended; bytes after the last NUL are dropped without an answer.
    return 0;
}
