// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

// Files that the program appends to (the report of a command-line run) and the streams it
// writes to (standard output and error).

// What a file physically is, whatever path leads to it (hard links included).
using FileIdentity = FolderIdentity;

// The identity of the entry a path leads to (links followed); nothing when there is none.
std::optional<FileIdentity> fileIdentity(const QString& path);
std::optional<FileIdentity> openFileIdentity(int fd);

// Opens a file for appending, creating it (rw for all, less the umask) when missing, and
// returns its descriptor (close-on-exec), or why it could not. The open never waits: a
// FIFO without a reader, or a device, is refused (NotTrusted, "not a regular file")
// instead of keeping the program waiting for ever; so is every other entry that is not a
// regular file (a FIFO with a reader, a socket, a terminal, /dev/full).
Outcome<FileDescriptor> openRegularFileForAppending(const QString& path);

// Writes all the bytes to the descriptor, in one write where the system takes them so;
// the failure when they could not all be written. A write that waits (a pipe that
// nobody reads, a stopped terminal) ends when a stop signal arrives (see StopSignals), and
// from then on a descriptor that cannot take more within a second is given up: it gets
// nothing more, so that the program can end.
Outcome<void> writeAll(int fd, const QByteArray& bytes);

// The same for a stdio stream: what the stream has buffered goes first. A best effort
// for messages and progress: false when not all of it was written.
bool writeToStream(std::FILE* stream, const QByteArray& bytes);
