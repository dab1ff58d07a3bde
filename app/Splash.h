// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The splash window shown while the data modules start: the picture and the version.
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <future>

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    // picturePath: the picture shipped next to the program; a drawn one when it is missing.
    explicit TFormSplash(const QString &picturePath, QWidget *parent = nullptr);
    // The picture read already (a null image: the drawn one).
    explicit TFormSplash(const QImage &picture, QWidget *parent = nullptr);
    // Reads the picture on another thread while the program sets itself up: decoding it would
    // otherwise be time the splash costs of its own. Call after the application object exists.
    static std::future<QImage> readPicture(const QString &picturePath);
    QLabel *versionLabel() const { return m_version; }
    static QPixmap drawPicture(); // the picture as shipped (also used to write it)

private:
    QLabel *m_picture;
    QLabel *m_version;
};
