// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The key with which the sample-file record is scrambled.
inline const QString kSampleKey = QStringLiteral("marzipan");

// The scramble on character codes: adds the key's codes, cycling through the key, and
// wraps sums above 255 by subtracting 255, so codes 0 to 255 become codes 1 to 255.
// `yield` (may be empty) runs once per code so that a long text keeps the window alive.
QByteArray scrambleCodes(const QByteArray& codes, const QByteArray& key,
                         const std::function<void()>& yield = {});

// The reverse: subtracts the key's codes and wraps results below 1 by adding 255. Codes 1 to
// 255 come back as they were scrambled.
QByteArray unscrambleCodes(const QByteArray& codes, const QByteArray& key,
                           const std::function<void()>& yield = {});

// scrambleCodes on the UTF-8 bytes of `text` (for ASCII the characters' own codes); the
// result holds one character per byte, of codes 1 to 255. An empty key fails with 5.
QString scrambleText(const QString& text, const QString& key,
                     const std::function<void()>& yield = {});

// unscrambleCodes on the characters' codes, read back as UTF-8. Characters above code 255
// count as "?".
QString unscrambleText(const QString& text, const QString& key,
                       const std::function<void()>& yield = {});
