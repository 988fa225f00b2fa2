// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/samples/Scramble.h"

#include "core/report/ErrorReport.h"

namespace {

QByteArray keyCodes(const QString& key) {
    QByteArray codes = key.toUtf8();
    // An empty key would leave mapCodes nothing to cycle through, so it raises InvalidCall.
    if (codes.isEmpty()) {
        raiseError(ErrorNumber::InvalidCall);
    }
    return codes;
}

// Runs `combine` on every code with the key code that belongs to its position.
template <typename Combine>
QByteArray mapCodes(const QByteArray& codes, const QByteArray& key,
                    const std::function<void()>& yield, Combine combine) {
    // The Codes functions are public and take the key as bytes, so they repeat the check that
    // keyCodes makes.
    if (key.isEmpty()) {
        raiseError(ErrorNumber::InvalidCall);
    }
    QByteArray out(codes.size(), Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (yield) {
            yield();
        }
        out[i] = static_cast<char>(
            combine(static_cast<unsigned char>(codes[i]), static_cast<unsigned char>(key[k])));
        // The key repeats: with an 8-byte key, code 9 is combined with key byte 0 again.
        if (++k == keyLength) {
            k = 0;
        }
    }
    return out;
}

}  // namespace

QByteArray scrambleCodes(const QByteArray& codes, const QByteArray& key,
                         const std::function<void()>& yield) {
    return mapCodes(codes, key, yield, [](int c, int k) {
        const int v = c + k;
        // Example: code 200 with key byte 100 gives 300, stored as 45.
        return v > 255 ? v - 255 : v;
    });
}

QByteArray unscrambleCodes(const QByteArray& codes, const QByteArray& key,
                           const std::function<void()>& yield) {
    return mapCodes(codes, key, yield, [](int d, int k) {
        const int v = d - k;
        // Example: 45 minus key byte 100 gives -55, plus 255 is 200, the code scrambled above.
        return v < 1 ? v + 255 : v;
    });
}

QString scrambleText(const QString& text, const QString& key, const std::function<void()>& yield) {
    const QByteArray codes = scrambleCodes(text.toUtf8(), keyCodes(key), yield);
    // fromLatin1 keeps each byte as one character of the same code, which unscrambleText reads
    // back one character at a time.
    return QString::fromLatin1(codes);
}

QString unscrambleText(const QString& text, const QString& key,
                       const std::function<void()>& yield) {
    QByteArray codes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // scrambleText never yields codes above 255, so such characters are turned into "?" before
        // unscrambling.
        codes[i] = static_cast<char>(c > 255 ? u'?' : c);
    }
    return QString::fromUtf8(unscrambleCodes(codes, keyCodes(key), yield));
}
