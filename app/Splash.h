#pragma once
// The splash window shown while the data modules start: the picture and the version.
#include <QLabel>
#include <QWidget>

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    // picturePath: the picture shipped next to the program; a drawn one when it is missing.
    explicit TFormSplash(const QString &picturePath, QWidget *parent = nullptr);
    QLabel *versionLabel() const { return m_version; }
    static QPixmap drawPicture(); // the picture as shipped (also used to write it)

private:
    QLabel *m_picture;
    QLabel *m_version;
};
