#pragma once

#include <QPixmap>
#include <QWidget>

class AppStartBase;

// The first page of every start: the brand picture on a green gradient while the signed-in user's
// data loads. Opening it starts the splash wait, which replaces it with the home or the sign-in
// page. Opened with the argument "isDebug" (the developer page's preview) it only shows itself.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb gradientTop = 0xFF29D08B;
    static constexpr QRgb gradientBottom = 0xFFC9EADE;

    explicit SplashPage(AppStartBase* shell, QWidget* parent = nullptr);

    bool isPreview() const { return _preview; }
    // Where the picture is drawn in a page of `size` holding a picture of `picture` size: scaled to
    // fit entirely, at the bottom centre.
    static QRect pictureRect(const QSize& size, const QSize& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _preview = false;
    QPixmap _picture;
};
