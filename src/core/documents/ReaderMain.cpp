// SPDX-License-Identifier: GPL-3.0-or-later
// The document reader, tessarine-studio-reader: the child process in which Tessarine Studio
// reads documents (see DocumentService.h). It alone links the PDF and DjVu libraries. Run
// without the argument its parent gives it, it says what it is and ends.

#include "core/documents/DocumentService.h"
#include "core/documents/ReadingService.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!isDocumentServiceCall(argc, argv)) {
        std::fprintf(stderr,
                     "%s reads documents for tessarine-studio, which starts it; it is not meant "
                     "to be run by hand.\n",
                     argc > 0 ? argv[0] : "tessarine-studio-reader");
        return 2;
    }
    return runDocumentService(stdin, stdout);
}
