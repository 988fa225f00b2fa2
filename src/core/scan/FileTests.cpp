// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scan/FileTests.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"

#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Pattern elements of the matcher; every other value is a case-folded literal character.
enum : int {
    kStar = -1,     // any run of characters
    kDosStar = -2,  // a "*" before a dot: any run that does not eat the name's last dot
    kDosQm = -3,    // "?": one character, or none at a dot or at the end of the name
    kDosDot = -4,   // a dot before a wildcard or at the end: a dot, or the end of the name
};

std::vector<int> compilePattern(const QString& pattern) {
    std::vector<int> out;
    out.reserve(pattern.size());
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        const QChar next = i + 1 < n ? pattern[i + 1] : QChar();
        if (c == u'*') {
            out.push_back(next == u'.' ? kDosStar : kStar);
        } else if (c == u'?') {
            out.push_back(kDosQm);
        } else if (c == u'.' && (next == u'*' || next == u'?' || i + 1 == n)) {
            out.push_back(kDosDot);
        } else {
            out.push_back(c.toCaseFolded().unicode());
        }
    }
    return out;
}

class Matcher {
public:
    Matcher(const std::vector<int>& pattern, const QString& name)
        : pattern_(pattern),
          name_(name),
          m_(static_cast<int>(pattern.size())),
          n_(static_cast<int>(name.size())),
          lastDot_(static_cast<int>(name.lastIndexOf(u'.'))),
          memo_(static_cast<size_t>((m_ + 1) * (n_ + 1)), 0) {}

    bool matches() { return at(0, 0); }

private:
    // Whether pattern_[p..] matches name_[i..]; each pair is worked out once.
    bool at(int p, int i) {
        char& slot = memo_[static_cast<size_t>(p * (n_ + 1) + i)];
        if (slot == 0) {
            slot = compute(p, i) ? 1 : 2;
        }
        return slot == 1;
    }

    bool compute(int p, int i) {
        if (p == m_) {
            return i == n_;
        }
        const bool more = i < n_;
        switch (pattern_[p]) {
            case kStar:
                return at(p + 1, i) || (more && at(p, i + 1));
            case kDosStar:
                return at(p + 1, i) || (more && i != lastDot_ && at(p, i + 1));
            case kDosQm:
                return more && name_[i] != u'.' ? at(p + 1, i + 1) : at(p + 1, i);
            case kDosDot:
                return more ? name_[i] == u'.' && at(p + 1, i + 1) : at(p + 1, i);
            default:
                return more && name_[i].toCaseFolded().unicode() == pattern_[p] && at(p + 1, i + 1);
        }
    }

    const std::vector<int>& pattern_;
    const QString& name_;
    const int m_;
    const int n_;
    const int lastDot_;
    std::vector<char> memo_;
};

// A compiled pattern; the common forms "*", "*.*" and "*.ext" need no general matcher.
class NamePattern {
public:
    explicit NamePattern(const QString& pattern) {
        if (pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*")) {
            everything_ = true;
            return;
        }
        const QString rest = pattern.mid(2);
        if (pattern.startsWith(QStringLiteral("*.")) && !rest.isEmpty() && !rest.contains(u'*') &&
            !rest.contains(u'?') && !rest.contains(u'.')) {
            extension_ = pattern.mid(1);
            return;
        }
        compiled_ = compilePattern(pattern);
    }

    bool matches(const QString& name) const {
        if (everything_) {
            return true;
        }
        if (!extension_.isEmpty()) {
            return name.endsWith(extension_, Qt::CaseInsensitive);
        }
        return Matcher(compiled_, name).matches();
    }

private:
    bool everything_ = false;
    QString extension_;  // ".pdf" for "*.pdf"
    std::vector<int> compiled_;
};

}  // namespace

bool nameMatchesPattern(const QString& name, const QString& pattern) {
    return NamePattern(pattern).matches(name);
}

bool fileExists(const QString& path, FileSystem& fs) {
    if (path.isEmpty() || path.size() >= kPathLimit) {
        return false;
    }
#ifdef Q_OS_WIN
    if (path.contains(u'*') || path.contains(u'?')) {
        return false;
    }
#endif
    return fs.isExistingFile(path);
}

QString unusableNameReason(const QString& path) {
    if (path.size() >= kPathLimit) {
        return QStringLiteral("the path is longer than the system allows");
    }
    if (path.contains(QChar(QChar::ReplacementCharacter))) {
        return QStringLiteral("the file name is not valid UTF-8; rename it");
    }
    return QString();
}

namespace {

// Why a listed file that fileExists refused is left out; empty when it has simply gone.
QString skipReason(const QString& path, FileSystem& fs) {
    const int word = fs.attributes(path);
    if (word >= 0) {
        return (word & FileAttribute::Folder) != 0 ? QString()
                                                   : QStringLiteral("not a regular file");
    }
    return unusableNameReason(path);
}

}  // namespace

int errorNumberFor(SystemError error) {
    switch (error) {
        case SystemError::AccessDenied:
            return ErrorNumber::PermissionDenied;
        case SystemError::NotFound:
            return ErrorNumber::PathNotFound;
        case SystemError::DeviceError:
            return ErrorNumber::DeviceIoError;
        case SystemError::AlreadyExists:
        case SystemError::Unsupported:
        case SystemError::NotTrusted:
        case SystemError::Other:
            break;
    }
    return ErrorNumber::PathFileAccessError;
}

QStringList listNamesOrRaise(FileSystem& fs, const QString& folder, FileSystem::EntryKind kind) {
    FolderListing listing = fs.listNames(folder, kind);
    if (!listing.ok()) {
        raiseError(errorNumberFor(listing.failure().code));
    }
    return std::move(listing.value());
}

QStringList listFolderFiles(const QString& folder, const QString& pattern, FileSystem& fs,
                            const SkippedFile& skipped) {
    const QChar sep = pathSeparator();
    QString dir = folder;
    if (!dir.endsWith(sep)) {
        dir += sep;
    }
    const FolderListing listing = fs.listNames(dir, FileSystem::EntryKind::Files);
    if (!listing.ok()) {
        const SystemError error = listing.failure().code;
        if (error == SystemError::NotFound || error == SystemError::AccessDenied) {
            return {};
        }
        raiseError(errorNumberFor(error));
    }
    const QStringList& listed = listing.value();

    const NamePattern wanted(pattern);
    QStringList names;
    names.reserve(listed.size());
    // One path text, its name part replaced for each test, saves building a new text per name.
    QString path = dir;
    for (const QString& name : std::as_const(listed)) {
        if (!wanted.matches(name)) {
            continue;
        }
        path.truncate(dir.size());
        path += name;
        if (fileExists(path, fs)) {
            names.append(name);
        } else if (skipped) {
            const QString reason = skipReason(path, fs);
            if (!reason.isEmpty()) {
                skipped(path, reason);
            }
        }
    }
    return names;
}

namespace {

#ifdef Q_OS_WIN
// The character's code in the system's code page, as a signed 16-bit number: a character
// the code page lacks gives 63 ("?"), a double-byte character a negative code. On a system
// whose code page is UTF-8 every character is representable and keeps its own code.
int codePageCode(QChar c) {
    if (::GetACP() == CP_UTF8) {
        return c.unicode() < 256 ? c.unicode() : 256;
    }
    const wchar_t wide = static_cast<wchar_t>(c.unicode());
    char bytes[2] = {0, 0};
    BOOL lacking = FALSE;
    const int count =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr, &lacking);
    if (lacking || count < 1) {
        return 63;
    }
    if (count == 1) {
        return static_cast<unsigned char>(bytes[0]);
    }
    return static_cast<qint16>((static_cast<unsigned char>(bytes[0]) << 8) |
                               static_cast<unsigned char>(bytes[1]));
}

bool isRefused(QChar c) {
    const int code = codePageCode(c);
    return code < 32 || (code >= 127 && code <= 159) || code == 63;
}
#else
bool isRefused(QChar) {
    return false;
}
#endif

}  // namespace

bool hasInvalidChars(const QString& name) {
    for (const QChar c : name) {
        if (isRefused(c)) {
            return true;
        }
    }
    return false;
}

int attributeWord(const QString& path, FileSystem& fs) {
    return fs.attributes(path);
}
