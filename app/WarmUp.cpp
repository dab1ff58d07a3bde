// SPDX-License-Identifier: GPL-3.0-or-later
#include "WarmUp.h"
#include <fontconfig/fontconfig.h>
#include <future>

namespace Start {
namespace {
// Joined when the program ends (a future of std::async waits in its destructor).
std::future<void> g_fonts;
} // namespace

void warmUp()
{
    // FcInit makes fontconfig's default configuration once; Qt's own call later finds it made.
    // fontconfig may be called from several threads.
    if (!g_fonts.valid())
        g_fonts = std::async(std::launch::async, [] { FcInit(); });
}
} // namespace Start
