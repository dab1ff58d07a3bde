// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpViewer.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>

// Wraps one text browser in a window of its own and points it at a topic's local HTML file, once
// that file is known to exist.
THelpViewer::THelpViewer(QWidget *parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("モブリー ヘルプ"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_browser);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    resize(720, 640);
}

bool THelpViewer::showTopic(const QString &helpFolder, int topic)
{
    const QString file = QDir(helpFolder).filePath(QStringLiteral("%1.html").arg(topic));
    // Tested before any state changes, so a missing page leaves the previous topic and its text in
    // place.
    if (!QFileInfo(file).isFile())
        return false;
    m_topic = topic;
    m_browser->setSearchPaths({helpFolder});
    m_browser->setSource(QUrl::fromLocalFile(file));
    return true;
}
