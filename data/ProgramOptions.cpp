// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramOptions.h"
#include "MobulyBuild.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ProgramOptions {
namespace {
// Answers the help and version options from argv and the environment alone, so it works before any
// Qt application exists. The scan in answer() picks a text, japanese() chooses its language, and
// write() sends it out as UTF-8. A short write or a failed flush counts as failure, because
// buffered output may meet a full disk only at the flush.
bool write(std::FILE *f, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size()) && std::fflush(f) == 0;
}
} // namespace

bool japanese()
{
    // The first non-empty variable decides even when it is not Japanese: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives English.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        // Two matching letters are not enough: "ja", "ja_JP" and "ja.UTF-8" pass, "jam" does not.
        // The match also proves that value[2] can be read, if only as the terminator.
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0 && (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@');
    }
    return false;
}

QString versionText(const char *program)
{
    const QString name = QString::fromUtf8(program);
    // The main program stands alone, the others name the suite: "MobuInit (Mobuly)".
    const QString first = name == QLatin1String("Mobuly") ? name : name + QStringLiteral(" (Mobuly)");
    if (japanese())
        return QStringLiteral("%1 %2\n"
                              "Copyright (C) 2026 The Mobuly developers\n"
                              "ライセンス GPLv3+: GNU GPL バージョン 3 以降 <https://gnu.org/licenses/gpl.html>\n"
                              "これはフリーソフトウェアです。自由に変更・再配布できます。\n"
                              "法律で認められる範囲で、一切の保証はありません。\n")
            .arg(first, QStringLiteral(MOBULY_VERSION));
    return QStringLiteral("%1 %2\n"
                          "Copyright (C) 2026 The Mobuly developers\n"
                          "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(first, QStringLiteral(MOBULY_VERSION));
}

int answer(int argc, char **argv, const Usage &usage)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        QString text;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            text = japanese() ? usage.ja + QStringLiteral("\n"
                                                          "  -h, --help     この説明を表示して終了します\n"
                                                          "      --version  バージョンを表示して終了します\n")
                              : usage.en + QStringLiteral("\n"
                                                          "  -h, --help     show this help and exit\n"
                                                          "      --version  show the version and exit\n");
        } else if (std::strcmp(a, "--version") == 0) {
            text = versionText(usage.program);
        } else {
            // Unknown arguments are passed over, so "MobuInit folder --help" still shows the help;
            // rejecting them is left to the caller.
            continue;
        }
        return write(stdout, text) ? 0 : 1;
    }
    return -1;
}
}
