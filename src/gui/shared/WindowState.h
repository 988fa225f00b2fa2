// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the window is busy with long work: the folder scan of "Add All PDF File(s) In
// Folder", or the conversion of a file. While it is busy the window shows the hourglass, and
// removing rows and "Clear List" are refused; everything else stays open, so a run, a drop
// or another folder add may start meanwhile. The work that made the window busy makes it
// idle when it ends, also while other work that had made it busy goes on (a folder add
// started during a run, or during another folder add).
enum class WindowState { Idle, Busy };
