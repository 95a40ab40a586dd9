#pragma once

#include <QStringList>
#include <QWidget>

// The tab row of the date dialog: equal segments on a light grey rounded bar, the current one in bold
// on a yellow rounded marker, the others in grey. One stop for the keys, as a tab bar is: the ring
// lies round the current tab and the arrows change it.
class DateTabBar : public QWidget {
    Q_OBJECT
public:
    explicit DateTabBar(QStringList labels, QWidget* parent = nullptr);

    const QStringList& labels() const { return _labels; }
    int currentIndex() const { return _current; }
    void setCurrentIndex(int index);
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeRing();

    QStringList _labels;
    int _current = 0;
};
