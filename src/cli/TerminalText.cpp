// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

#include <algorithm>

namespace {

// One character of UTF-8 text: its length in bytes and its code; length 0 when the byte
// starts no valid sequence (a stray continuation byte, a truncated or overlong sequence, a
// surrogate, or a value beyond U+10FFFF).
struct Utf8Char {
    // Zero marks an invalid start; every caller that goes on treats that one byte alone and
    // resumes at the next.
    int length = 0;
    char32_t code = 0;
};

// Needs pos < bytes.size(). The lead byte fixes the length and the payload bits; C0, C1 and F5 to
// FF start nothing valid, since C0 and C1 could only begin overlong two-byte forms.
Utf8Char utf8CharAt(const QByteArray& bytes, qsizetype pos) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return {1, lead};
    }
    int length = 0;
    unsigned int low = 0x80;  // the range of the second byte
    unsigned int high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // F0 needs 90 or more so no four-byte form repeats a three-byte value; F4 allows at most
        // 8F so the code stays within U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    // The length is checked before any continuation byte is read, so a sequence cut off by the end
    // of the bytes gives length 0 instead of reading past it.
    if (pos + length > bytes.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return {};
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return {};
        }
        // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    return {length, code};
}

bool isControl(char32_t code) {
    // C0 controls, DEL and the C1 controls; U+00A0 and above count as printable.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

QString octal(unsigned char byte) {
    // Always three zero-padded octal digits: 0x1B gives \033, 0 gives \000.
    return QStringLiteral("\\%1").arg(static_cast<int>(byte), 3, 8, QLatin1Char('0'));
}

// The escape of a control character: a letter where C and the shell have one, else octal
// (of the UTF-8 bytes for the C1 controls).
QString controlEscape(char32_t code) {
    switch (code) {
        case '\a':
            return QStringLiteral("\\a");
        case '\b':
            return QStringLiteral("\\b");
        case '\t':
            return QStringLiteral("\\t");
        case '\n':
            return QStringLiteral("\\n");
        case '\v':
            return QStringLiteral("\\v");
        case '\f':
            return QStringLiteral("\\f");
        case '\r':
            return QStringLiteral("\\r");
        default:
            break;
    }
    QString text;
    // The UTF-8 bytes are written one by one: U+0085 becomes \302\205, DEL \177, ESC \033.
    for (const char byte : QString::fromUcs4(&code, 1).toUtf8()) {
        text += octal(static_cast<unsigned char>(byte));
    }
    return text;
}

bool needsQuoting(const QByteArray& bytes) {
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Utf8Char character = utf8CharAt(bytes, pos);
        if (character.length == 0 || isControl(character.code)) {
            return true;
        }
        pos += character.length;
    }
    return false;
}

}  // namespace

QString shownNameBytes(const QByteArray& bytes) {
    // A name with no control and no invalid byte comes back unquoted, with any quote or backslash
    // left as it is.
    if (!needsQuoting(bytes)) {
        return QString::fromUtf8(bytes);
    }
    QString text = QStringLiteral("$'");
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Utf8Char character = utf8CharAt(bytes, pos);
        if (character.length == 0) {
            // An invalid byte is written alone in octal and decoding resumes at the next byte: "x"
            // then 0xFF gives $'x\377'.
            text += octal(static_cast<unsigned char>(bytes[pos]));
            ++pos;
            continue;
        }
        if (isControl(character.code)) {
            text += controlEscape(character.code);
        } else {
            // Inside $'...' these two would end the quote or start an escape, so each gets a
            // backslash.
            if (character.code == '\\' || character.code == '\'') {
                text += QLatin1Char('\\');
            }
            text += QString::fromUtf8(bytes.mid(pos, character.length));
        }
        pos += character.length;
    }
    return text + QLatin1Char('\'');
}

QString shownName(const QString& path) {
    return shownNameBytes(path.toUtf8());
}

QString withoutControls(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(text.size());
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Utf8Char character = utf8CharAt(bytes, pos);
        // An invalid byte advances by one and is passed to QString::fromUtf8 alone; unlike
        // shownNameBytes nothing is quoted and backslashes stay as they are.
        const int length = std::max(1, character.length);
        if (character.length > 0 && isControl(character.code)) {
            result += controlEscape(character.code);
        } else {
            result += QString::fromUtf8(bytes.mid(pos, length));
        }
        pos += length;
    }
    return result;
}

QString textWithEscapedBytes(const QByteArray& bytes) {
    QString text;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const int length = utf8CharAt(bytes, pos).length;
        if (length == 0) {
            // Two zero-padded lower-case hex digits: 0xFF gives \xff; valid characters, controls
            // included, are copied unchanged.
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[pos]), 2, 16,
                                                QLatin1Char('0'));
            ++pos;
        } else {
            text += QString::fromUtf8(bytes.mid(pos, length));
            pos += length;
        }
    }
    return text;
}
