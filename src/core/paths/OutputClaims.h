#pragma once

#include <QSet>
#include <QString>

// The output files that the rows of one run have taken, in list order. A row whose output
// an earlier row of the same run has already taken is given "name (2).djvu", "name (3).djvu"
// and so on instead. Files left by earlier runs are not avoided; they are replaced.
class OutputClaims {
public:
    // Takes the wanted path, or the first free numbered variant of it, and returns it.
    QString claim(const QString& wantedPath);
    bool isClaimed(const QString& path) const;
    int size() const { return static_cast<int>(taken_.size()); }
    void clear() { taken_.clear(); }

private:
    QSet<QString> taken_;
};
