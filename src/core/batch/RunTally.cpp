// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/RunTally.h"

void RunTally::add(int index, const QString& source, const ConversionResult& result) {
    // Files may end out of index order, so the list grows to fit; the slots in between stay empty
    // and read as not ended.
    if (index >= static_cast<int>(results_.size())) {
        results_.resize(static_cast<size_t>(index) + 1);
    }
    results_[static_cast<size_t>(index)] = result;
    if (result.converted) {
        ++converted_;
        return;
    }
    failures_.append({source, result.reason});
    if (result.failure == FailureKind::ConverterMissing) {
        converterMissing_ = true;
    }
}

const std::optional<ConversionResult>& RunTally::result(int index) const {
    // A static empty value lets a reference be returned for a negative index, such as a sharesWith
    // of -1, or one past the end.
    static const std::optional<ConversionResult> none;
    return index >= 0 && index < static_cast<int>(results_.size())
               ? results_[static_cast<size_t>(index)]
               : none;
}
