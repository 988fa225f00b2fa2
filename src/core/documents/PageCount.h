// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The number of pages of a document, or nothing when it cannot be told. The counts
// themselves are made by the document reader (see PageReading.h and DocumentService.h).
using PageCount = std::optional<int>;
