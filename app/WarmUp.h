// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work of the start that needs no application object, begun on another thread before the
// application object is made (main() and the start benchmark call it first).
namespace Start {
// Reads fontconfig's configuration and font caches on another thread: the first font Qt asks for
// otherwise reads them on the main thread (a fifth of a bare Qt window's start), while here they
// are read as the application object connects to the display. Waited for when the program ends.
void warmUp();
} // namespace Start
