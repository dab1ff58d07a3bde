// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: the program's help pages (topics 1, 330, 337) shipped next to it as HTML.
#include <QTextBrowser>
#include <QWidget>

class THelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget *parent = nullptr);
    // Shows topic n of the help folder ("<folder>/<n>.html"); false when the page is missing.
    bool showTopic(const QString &helpFolder, int topic);
    QTextBrowser *browser() const { return m_browser; }
    int topic() const { return m_topic; }

private:
    QTextBrowser *m_browser;
    int m_topic = 0;
};
