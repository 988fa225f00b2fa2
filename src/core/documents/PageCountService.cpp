// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageCountService.h"

#include "core/documents/PageCount.h"
#include "platform/MemoryLimit.h"

#include <QFile>
#include <QString>

#include <cstring>

bool isPageCountServiceCall(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kCountPagesArgument) == 0;
}

// Same line format as the reader's answers: a positive count and a line break, or "-" and a line
// break.
QByteArray pageCountAnswer(std::optional<int> pages) {
    return (pages && *pages > 0 ? QByteArray::number(*pages) : QByteArrayLiteral("-")) + '\n';
}

std::optional<int> readPageCountAnswer(const QByteArray& line) {
    bool ok = false;
    const int pages = line.trimmed().toInt(&ok);
    // Gives nothing for "-", for zero or negative counts, and for text that is no number.
    return ok && pages > 0 ? std::optional<int>(pages) : std::nullopt;
}

// The address sanitizer reserves terabytes of address space for itself: a sanitized build
// counts without the limit.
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

int runPageCountService(std::FILE* in, std::FILE* out) {
    // The limit is set once, before the first request, and holds for every count this process
    // makes.
    if (kMayLimitAddressSpace) {
        limitAddressSpace(kCountMemoryLimit);
    }
    QByteArray path;
    // Bytes are gathered until a NUL, which ends one path. Bytes left after the last NUL when
    // input ends are never counted or answered.
    for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        if (c != '\0') {
            path.append(static_cast<char>(c));
            continue;
        }
        // The path goes back from bytes to a QString in the local file encoding, the reverse of
        // how documentRequest encoded it.
        const QByteArray answer = pageCountAnswer(countPdfPages(QFile::decodeName(path)));
        // Cleared so the next request starts from an empty path.
        path.clear();
        // Each answer is flushed right away, so the parent waiting for its line gets it before
        // sending the next request.
        if (std::fwrite(answer.constData(), 1, static_cast<size_t>(answer.size()), out) !=
                static_cast<size_t>(answer.size()) ||
            std::fflush(out) != 0) {
            return 1;  // the program that asked has gone
        }
    }
    // Input reached its end: the parent closed the pipe, and the service ends normally.
    return 0;
}
