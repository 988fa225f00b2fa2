// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// DjVu files built chunk by chunk, sound or with chosen faults, for the structure check's
// tests and for stand-in converters.
namespace djvubytes {

// A chunk: its four-letter name, its length and data, and a pad byte after an odd length.
QByteArray chunk(const QByteArray& name, const QByteArray& data);
// A FORM chunk of the type holding the chunks.
QByteArray form(const QByteArray& type, const QByteArray& chunks);
// A whole file: "AT&T" and the form.
QByteArray file(const QByteArray& form);

// A page form: an INFO chunk of a 1x1 page and, when given, more chunks.
QByteArray pageForm(const QByteArray& moreChunks = QByteArray());
// A whole single-page document (34 bytes).
QByteArray page();
// A whole bundled document of `pages` pages, its directory naming each component by its
// offset; `offsetShift` is added to the last offset (to name a component that is not there).
QByteArray bundled(int pages, qint64 offsetShift = 0);

}  // namespace djvubytes
