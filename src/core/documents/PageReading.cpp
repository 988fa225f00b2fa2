// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/PageReading.h"

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>

#include <libdjvu/ddjvuapi.h>
#include <poppler-document.h>
#include <poppler-global.h>

#include <memory>
#include <mutex>

namespace {

constexpr qint64 kFeedBytes = 1024 * 1024;

// The PDF library prints what it finds wrong in a file on the error output; a damaged
// source is reported once, by the converter's run.
void ignoreLibraryMessage(const std::string& /*message*/, void* /*closure*/) {}

void silencePdfLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(ignoreLibraryMessage, nullptr); });
}

struct ContextRelease {
    void operator()(ddjvu_context_t* context) const { ddjvu_context_release(context); }
};
struct DocumentRelease {
    void operator()(ddjvu_document_t* document) const { ddjvu_document_release(document); }
};

// Handles DjVuLibre's messages (each must be taken off its queue) until the document's
// directory is read or has failed.
ddjvu_status_t waitForDocument(ddjvu_context_t* context, ddjvu_document_t* document) {
    ddjvu_status_t status = ddjvu_document_decoding_status(document);
    while (status < DDJVU_JOB_OK) {
        ddjvu_message_wait(context);
        while (ddjvu_message_peek(context)) {
            ddjvu_message_pop(context);
        }
        status = ddjvu_document_decoding_status(document);
    }
    return status;
}

// True when DjVuLibre reads the information (size, resolution) of every page: each page's
// INFO chunk is decoded, not only the directory that names the pages.
bool readsEveryPageInfo(ddjvu_context_t* context, ddjvu_document_t* document, int pages) {
    for (int page = 0; page < pages; ++page) {
        ddjvu_pageinfo_t info{};
        ddjvu_status_t status = ddjvu_document_get_pageinfo(document, page, &info);
        while (status < DDJVU_JOB_OK) {
            ddjvu_message_wait(context);
            while (ddjvu_message_peek(context)) {
                ddjvu_message_pop(context);
            }
            status = ddjvu_document_get_pageinfo(document, page, &info);
        }
        if (status != DDJVU_JOB_OK || info.width <= 0 || info.height <= 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

PageCount countPdfPages(const QString& path) {
    const RegularFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    silencePdfLibrary();
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(file.pathOfOpenFile()).toStdString()));
    if (!document || document->is_locked()) {
        return std::nullopt;
    }
    const int pages = document->pages();
    return pages > 0 ? PageCount(pages) : std::nullopt;
}

PageCount countDjvuPages(const QString& path) {
    const RegularFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    const std::unique_ptr<ddjvu_context_t, ContextRelease> context(
        ddjvu_context_create("tessarine-studio"));
    if (!context) {
        return std::nullopt;
    }
    // The file's bytes are handed over from the file opened here rather than by its name:
    // the library keeps files it opened by name in a cache of its own, which could answer
    // for an earlier file of the same name.
    const std::unique_ptr<ddjvu_document_t, DocumentRelease> document(
        ddjvu_document_create(context.get(), nullptr, 0));
    if (!document) {
        return std::nullopt;
    }
    QByteArray buffer(static_cast<qsizetype>(qMin(kFeedBytes, qMax<qint64>(file.size(), 1))), '\0');
    qint64 offset = 0;
    bool stop = false;
    while (offset < file.size()) {
        const qint64 got = file.readAt(offset, buffer.data(), buffer.size());
        if (got <= 0) {
            stop = true;  // a read failed or the file shrank: no count
            break;
        }
        ddjvu_stream_write(document.get(), 0, buffer.constData(), static_cast<unsigned long>(got));
        offset += got;
    }
    ddjvu_stream_close(document.get(), 0, stop ? 1 : 0);
    if (waitForDocument(context.get(), document.get()) != DDJVU_JOB_OK || stop) {
        return std::nullopt;
    }
    const int pages = ddjvu_document_get_pagenum(document.get());
    if (pages <= 0 || !readsEveryPageInfo(context.get(), document.get(), pages)) {
        return std::nullopt;
    }
    return pages;
}
