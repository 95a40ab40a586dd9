#pragma once

#include <QStringList>
#include <QWidget>

// The tab row of the date dialog: equal segments on a light grey rounded bar, the current one in bold
// on a yellow rounded marker, the others in grey.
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

private:
    QStringList _labels;
    int _current = 0;
};
