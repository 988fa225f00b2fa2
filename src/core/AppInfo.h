// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The product's full name, shown as the window caption and used for the settings store.
QString productName();

// The version users see ("7.0"), the project's version.
QString productVersion();

// The name of the desktop entry (without ".desktop"), which names the application to the
// window system too.
QString desktopEntryId();

// Names the running application (name, organisation, version) for Qt, so that the
// settings store and --version agree; called once at start, in either mode.
void setApplicationIdentity();
