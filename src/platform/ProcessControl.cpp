// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessControl.h"

#include <cerrno>

bool isResourceShortage(int systemError) {
    return systemError == EMFILE || systemError == ENFILE || systemError == EAGAIN ||
           systemError == ENOMEM;
}

int resourceShortageIn(const QString& text) {
    // Only the end of `text` is compared with each error's system text, so words before it do not
    // matter; the first match in this order wins.
    for (int error : {EMFILE, ENFILE, EAGAIN, ENOMEM}) {
        if (text.endsWith(systemErrorText(error))) {
            return error;
        }
    }
    return 0;
}
